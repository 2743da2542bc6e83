#pragma once

#include <QString>
#include <QStringView>

// A value as a message quotes it: at most ShownValueLength characters of it, cut with "…", and every
// character that cannot be seen (a no-break space, a byte-order mark, a control character, a zero-width
// one) written as its code, such as "<U+00A0>". A plain space stays as it is.
inline constexpr qsizetype ShownValueLength = 24;
QString shownValue(QStringView value);
