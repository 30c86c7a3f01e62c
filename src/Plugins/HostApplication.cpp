/*
 * Implements the host side that VST3 plug-ins talk to: one lasting context object, plus messages
 * and attribute lists made on request. A plug-in gets the context from host(), asks it for an
 * object through createInstance, and owns the one reference that object starts with. Messages and
 * lists take their counting and interface lookup from Counted and delete themselves at the last
 * release. The context counts too but stays alive.
 */
#include "Plugins/HostApplication.h"

#include <cstring>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace vorn {

namespace vst3 {

namespace {

// Counted the way every object handed to a plug-in is: it deletes itself at zero.
template <typename Interface>
class Counted : public Interface {
public:
    uint32_t addRef() override { return ++references; }
    uint32_t release() override {
        // Kept in a local, because after the delete the counter no longer exists.
        const uint32_t left = --references;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;
    // Success adds a reference that the caller must release. A refused interface sets the pointer
    // to null, so no stale address is left in it.
    tresult answer(const TUID interfaceID, void** obj) {
        if (!obj) return kInvalidArgument;
        if (FUnknown::iid.matches(interfaceID) || Interface::iid.matches(interfaceID)) {
            addRef();
            *obj = static_cast<Interface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

private:
    // Starts at one: whoever creates the object already holds a reference and must not add another
    // for itself.
    std::atomic<uint32_t> references{1};
};

// A typed store by name. Setting an id again replaces its value, even one of another type; reading
// it as a type it does not hold gives kResultFalse and leaves the output alone.
class AttributeList final : public Counted<IAttributeList> {
public:
    tresult queryInterface(const TUID interfaceID, void** obj) override { return answer(interfaceID, obj); }

    tresult setInt(AttrID id, int64_t value) override { return put(id, value); }
    tresult getInt(AttrID id, int64_t& value) override { return take(id, value); }
    tresult setFloat(AttrID id, double value) override { return put(id, value); }
    tresult getFloat(AttrID id, double& value) override { return take(id, value); }

    tresult setString(AttrID id, const TChar* string) override {
        if (!string) return kInvalidArgument;
        return put(id, std::u16string(string));
    }
    tresult getString(AttrID id, TChar* string, uint32_t sizeInBytes) override {
        const std::u16string* stored = find<std::u16string>(id);
        if (!stored || !string || sizeInBytes < sizeof(TChar)) return kResultFalse;
        // The size is in bytes and one unit is kept for the closing zero: 8 bytes hold 4 units, so
        // at most 3 are copied. A longer string is cut and still reported as kResultOk.
        const size_t room = sizeInBytes / sizeof(TChar) - 1;
        const size_t count = std::min(room, stored->size());
        std::memcpy(string, stored->data(), count * sizeof(TChar));
        string[count] = 0;
        return kResultOk;
    }
    tresult setBinary(AttrID id, const void* data, uint32_t sizeInBytes) override {
        // Null data is accepted with size zero and stores an empty block.
        if (!data && sizeInBytes > 0) return kInvalidArgument;
        const auto* bytes = static_cast<const uint8_t*>(data);
        return put(id, std::vector<uint8_t>(bytes, bytes + sizeInBytes));
    }
    tresult getBinary(AttrID id, const void*& data, uint32_t& sizeInBytes) override {
        const auto* stored = find<std::vector<uint8_t>>(id);
        if (!stored) return kResultFalse;
        // Hands out the stored bytes without a copy. The pointer holds until this id is set again
        // or the list is deleted; setting other ids does not move it, as map nodes stay in place.
        data = stored->data();
        sizeInBytes = uint32_t(stored->size());
        return kResultOk;
    }

private:
    using Value = std::variant<int64_t, double, std::u16string, std::vector<uint8_t>>;
    tresult put(AttrID id, Value value) {
        if (!id) return kInvalidArgument;
        // The map key is a std::string, so the id text is copied and the caller's buffer may go
        // away afterwards.
        values[id] = std::move(value);
        return kResultOk;
    }
    template <typename T>
    const T* find(AttrID id) const {
        if (!id) return nullptr;
        const auto found = values.find(id);
        // get_if gives null when the value has another type, so a wrong type looks the same to
        // callers as a missing id.
        return found == values.end() ? nullptr : std::get_if<T>(&found->second);
    }
    template <typename T>
    tresult take(AttrID id, T& value) const {
        const T* stored = find<T>(id);
        if (!stored) return kResultFalse;
        value = *stored;
        return kResultOk;
    }

    std::map<std::string, Value> values;
};

// Owns one reference to its attribute list, created along with it.
class Message final : public Counted<IMessage> {
public:
    tresult queryInterface(const TUID interfaceID, void** obj) override { return answer(interfaceID, obj); }
    FIDString getMessageID() override { return hasID ? messageID.c_str() : nullptr; }
    void setMessageID(FIDString id) override {
        // Remembered apart from the text, so an id that was never set reads back as null and an
        // empty one as "".
        hasID = id != nullptr;
        messageID = id ? id : "";
    }
    // Lent without an added reference: a plug-in that keeps the list beyond the message must call
    // addRef itself.
    IAttributeList* getAttributes() override { return attributes; }

private:
    // Gives up only the message's own reference, so a list that a plug-in still holds lives on.
    ~Message() override { attributes->release(); }
    std::string messageID;
    bool hasID = false;
    IAttributeList* attributes = new AttributeList;
};

} // namespace

tresult HostApplication::queryInterface(const TUID interfaceID, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknown::iid.matches(interfaceID) || IHostApplication::iid.matches(interfaceID)) {
        addRef();
        *obj = static_cast<IHostApplication*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32_t HostApplication::release() {
    // The process's one context is never deleted: plug-ins may keep it to the end.
    const uint32_t left = --references;
    // Never reports 0, which a plug-in would take to mean that the object is gone.
    return left > 0 ? left : 1;
}

tresult HostApplication::getName(String128 name) {
    if (!name) return kInvalidArgument;
    const std::u16string text = u"Vorn Playout";
    // An array parameter is really a pointer, so the size comes from the type. Clearing the whole
    // buffer also supplies the closing zero, which the copy below leaves out.
    std::memset(name, 0, sizeof(String128));
    std::memcpy(name, text.data(), text.size() * sizeof(TChar));
    return kResultOk;
}

// Class and interface must name the same type, so asking for a message through the attribute list
// interface gives null and kResultFalse. The new object's first reference passes to the caller,
// hence no addRef here.
tresult HostApplication::createInstance(TUID cid, TUID interfaceID, void** obj) {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    if (IMessage::iid.matches(cid) && IMessage::iid.matches(interfaceID)) {
        *obj = static_cast<IMessage*>(new Message);
        return kResultOk;
    }
    if (IAttributeList::iid.matches(cid) && IAttributeList::iid.matches(interfaceID)) {
        *obj = static_cast<IAttributeList*>(new AttributeList);
        return kResultOk;
    }
    return kResultFalse;
}

} // namespace vst3

vst3::FUnknown* host() {
    // Created on the first call and shared by all later ones; no reference is added for the
    // caller.
    static vst3::HostApplication* const context = new vst3::HostApplication;
    return context;
}

} // namespace vorn
