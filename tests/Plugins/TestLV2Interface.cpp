// The test LV2 effect's own X11 interface: an empty window inside the host's. Like the
// effect, it notes every load of its library in the file VORN_TEST_LV2_LOADED_FILE names.
#include <lv2/ui/ui.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Runs as the library is loaded, before the host can ask for a descriptor. The "#ui" ending tells
// this line from the effect's own in the same file.
__attribute__((constructor)) void noteLoaded() {
    if (const char* file = std::getenv("VORN_TEST_LV2_LOADED_FILE")) {
        if (FILE* out = std::fopen(file, "a")) {
            std::fputs(VORN_TEST_LV2_URI "#ui\n", out);
            std::fclose(out);
        }
    }
}

// One per open interface, with its own X connection, so closing it leaves the host's connection
// alone.
struct Interface {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
};

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function, LV2UI_Controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
    xcb_window_t parent = 0;
    // The feature list ends with a null entry. The parent's data field is the window id itself,
    // not a pointer to it.
    for (int i = 0; features && features[i]; ++i)
        if (std::strcmp(features[i]->URI, LV2_UI__parent) == 0) parent = xcb_window_t(uintptr_t(features[i]->data));
    // Without a parent there is nothing to embed in. Nothing has been allocated yet, so returning
    // null is enough.
    if (!parent) return nullptr;
    auto* ui = new Interface;
    ui->connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object still has to be
    // disconnected.
    if (xcb_connection_has_error(ui->connection)) {
        xcb_disconnect(ui->connection);
        delete ui;
        return nullptr;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(ui->connection)).data;
    ui->window = xcb_generate_id(ui->connection);
    xcb_create_window(ui->connection, XCB_COPY_FROM_PARENT, ui->window, parent, 0, 0, 240, 120, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(ui->connection, ui->window);
    // Sends the buffered requests, so the window exists on the server when the host gets its id.
    xcb_flush(ui->connection);
    *widget = reinterpret_cast<LV2UI_Widget>(uintptr_t(ui->window));
    return ui;
}

void cleanup(LV2UI_Handle handle) {
    auto* ui = static_cast<Interface*>(handle);
    // The window goes first, while its connection is still open, and the struct that holds both
    // goes last.
    xcb_destroy_window(ui->connection, ui->window);
    xcb_flush(ui->connection);
    xcb_disconnect(ui->connection);
    delete ui;
}

const LV2UI_Descriptor descriptor{VORN_TEST_LV2_URI "#ui", instantiate, cleanup, nullptr,
                                  [](const char*) -> const void* { return nullptr; }};

} // namespace

// Hosts count up from 0 until they get null, so this library offers exactly one interface.
EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) { return index == 0 ? &descriptor : nullptr; }
