#include "core/PlantedLinks.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>

#include <climits>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel gives up after 40 links; so does the walk, and opening the path then fails on its own.
constexpr int MostLinksFollowed = 40;

// A link in a sticky folder that everyone may write to is followed when the user or the folder's owner
// made it.
bool mayFollow(const QByteArray& folder, const struct stat& link)
{
    struct stat holder {};
    if (::stat(folder.isEmpty() ? "/" : folder.constData(), &holder) != 0)
        return true;
    const bool openToAll = (holder.st_mode & S_ISVTX) && (holder.st_mode & S_IWOTH);
    return !openToAll || link.st_uid == ::geteuid() || link.st_uid == holder.st_uid;
}

void putInFront(std::deque<QByteArray>& names, const QByteArray& path)
{
    const QByteArrayList parts = path.split('/');
    names.insert(names.begin(), parts.begin(), parts.end());
}

// The size the link reports, where the file system reports one.
QByteArray linkTarget(const QByteArray& link, qsizetype size)
{
    QByteArray target(size > 0 ? size + 1 : PATH_MAX, Qt::Uninitialized);
    const ssize_t read = ::readlink(link.constData(), target.data(), target.size());
    return read < 0 ? QByteArray() : target.left(read);
}

}  // namespace

std::optional<QString> plantedLinkOnPath(const QString& path)
{
    std::deque<QByteArray> names;
    putInFront(names, QFile::encodeName(QDir::isAbsolutePath(path) ? path : QDir::current().filePath(path)));
    QByteArray folder;  // reached so far, every link on the way resolved; empty for the root
    int linksFollowed = 0;
    while (!names.empty()) {
        const QByteArray name = names.front();
        names.pop_front();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            folder.truncate(qMax(qsizetype(0), folder.lastIndexOf('/')));
            continue;
        }
        const QByteArray entry = folder + '/' + name;
        struct stat status {};
        if (::lstat(entry.constData(), &status) != 0)
            return std::nullopt;
        if (!S_ISLNK(status.st_mode)) {
            folder = entry;
            continue;
        }
        if (!mayFollow(folder, status))
            return QStringLiteral(
                       "%1 is a symbolic link that another user made in a folder that everyone may write "
                       "to, so it is not followed")
                .arg(QFile::decodeName(entry));
        const QByteArray target = linkTarget(entry, status.st_size);
        if (++linksFollowed > MostLinksFollowed || target.isEmpty())
            return std::nullopt;
        if (target.startsWith('/'))
            folder.clear();
        putInFront(names, target);
    }
    return std::nullopt;
}
