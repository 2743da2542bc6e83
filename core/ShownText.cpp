#include "core/ShownText.h"

#include <QList>

namespace {

bool isInvisible(uint character)
{
    if (character == uint(u' '))
        return false;
    switch (QChar::category(character)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

}  // namespace

QString shownValue(QStringView value)
{
    QString shown;
    qsizetype characters = 0;
    // A character takes two units at most, and the rest is cut anyway: a value of a megabyte costs no more.
    for (const uint character : value.left(2 * ShownValueLength + 2).toUcs4()) {
        if (characters == ShownValueLength)
            return shown + QChar(0x2026);
        if (isInvisible(character))
            shown += QStringLiteral("<U+%1>").arg(uint(character), 4, 16, QChar(u'0')).toUpper();
        else
            shown += QStringView(QChar::fromUcs4(char32_t(character)));
        ++characters;
    }
    return shown;
}
