// Every header of Qt Widgets includes <QtWidgets/qtwidgetsglobal.h>. The engine's sources find this file
// first on their include path, so a widget header reached by any path (<QtWidgets/QWidget>, a full path)
// stops the compilation here.
#error "the engine holds no widget: widgets belong to quillet_ui (ui/)"
