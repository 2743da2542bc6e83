#pragma once

#include <QString>

// Tells the user something that is neither a failure nor a line of the activity log: one line on standard
// error and, on a desktop with a notification service, a notification that takes no focus.
void showDesktopNotice(const QString& text);
