#pragma once

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <QString>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn {

// The URIs as small numbers, the same ones for every plug-in and every thread of
// the process (urid:map and urid:unmap).
class LV2URIDs {
public:
    static LV2URIDs& shared();
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid);
    LV2_URID_Map* mapFeature() { return &mapData; }
    LV2_URID_Unmap* unmapFeature() { return &unmapData; }

private:
    LV2URIDs();
    std::mutex lock;
    std::unordered_map<std::string, LV2_URID> ids;
    std::vector<std::string*> uris; // index = id − 1; never freed, plug-ins keep the pointers
    LV2_URID_Map mapData;
    LV2_URID_Unmap unmapData;
};

// The LV2 plug-ins installed on this computer (the LV2_PATH folders, else the usual
// ones), as lilv describes them. One world per thread that uses it: the main thread's
// for loading plug-ins, a scan's own on the scan's thread.
class LV2World {
public:
    LV2World();
    ~LV2World();
    LV2World(const LV2World&) = delete;
    LV2World& operator=(const LV2World&) = delete;

    static LV2World& main(); // main thread only; made on first use, kept to the end

    LilvWorld* world() const { return lilvWorld; }
    const LilvPlugin* plugin(const QString& uri) const; // null when unknown
    LilvNode* node(const char* uri) const;              // owned by the world, kept while it lives

    // The features the host offers, and whether a plug-in needs one that is not among them.
    static bool offers(const char* featureURI);
    // The first feature or option the plug-in requires that is not offered; empty when none.
    QString missingRequirement(const LilvPlugin* plugin) const;
    // How many audio inputs and outputs the plug-in has.
    void audioPorts(const LilvPlugin* plugin, int& inputs, int& outputs) const;
    bool isInstrument(const LilvPlugin* plugin) const;

private:
    LilvWorld* lilvWorld;
    mutable std::unordered_map<std::string, LilvNode*> nodes;
};

} // namespace vorn
