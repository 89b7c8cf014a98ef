// The plug-in's entry points (qt_plugin_instance, qt_plugin_query_metadata)
// come from the class in the core library, linked in whole.
