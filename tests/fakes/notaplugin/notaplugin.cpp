// Exports one plain C function and carries no Qt plug-in metadata.
extern "C" int notaplugin_answer() { return 42; }
