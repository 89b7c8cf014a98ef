// The shared library's own translation unit; the exported entry points live
// in the layers that define them.
