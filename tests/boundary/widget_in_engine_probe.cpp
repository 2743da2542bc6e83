// Compiled as an engine source by the tests engine_includes_no_widget_*, which pass only when this fails with
// the engine's own error.
#include <QtWidgets/QWidget>

[[maybe_unused]] static const auto widgetSize = sizeof(QWidget);
