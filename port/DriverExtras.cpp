#include "port/DriverExtras.h"

#include <QByteArray>
#include <dlfcn.h>

void* DriverExtras::lookUpLoaded(const char* name)
{
    return ::dlsym(RTLD_DEFAULT, name);
}

DriverExtras::DriverExtras(const Lookup& lookup)
    : getLastError_(reinterpret_cast<decltype(&MMPGetLastError)>(lookup("MMPGetLastError"))),
      selectPort_(reinterpret_cast<decltype(&MMPSelectPort)>(lookup("MMPSelectPort")))
{
}

QString DriverExtras::lastOpenFailure() const
{
    if (!getLastError_)
        return {};
    const int length = getLastError_(nullptr, 0);
    if (length <= 0)
        return {};
    QByteArray reason(length + 1, '\0');
    getLastError_(reason.data(), static_cast<int32_t>(reason.size()));
    return QString::fromLocal8Bit(reason.constData());
}

void DriverExtras::selectPort(const QString& setting) const
{
    Q_ASSERT(canSelectPort());
    selectPort_(setting.toLocal8Bit().constData());
}
