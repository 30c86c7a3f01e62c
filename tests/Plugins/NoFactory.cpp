// A shared library that is no VST3 module: it loads, but has no GetPluginFactory.
extern "C" int vornTestNotAPlugin() { return 1; }
