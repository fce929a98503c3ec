/*
 * Turns a Scrivener binder into chapters, front matter and research, from a ZIP archive or a
 * project folder. Both entry points find a .scrivx file and hand Reader its text with a callback
 * that fetches item files by relative path, so the walk over the binder is the same for both. The
 * walk loads texts through loadScene(), which converts the RTF and keeps a cache and a running
 * size total for that one Reader. A refusal is thrown and drops what was collected. Word and
 * character counts are worked out later from the stored Delta JSON.
 */
#include "features/import/readers/scrivener_parser.h"

#include "common/archive_reader.h"
#include "common/xml_reader.h"
#include "features/import/readers/delta_text.h"
#include "features/import/readers/rtf_to_rich.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <functional>

using tessarine_export::ArchiveReader;
using tessarine_export::ReadError;
using tessarine_export::RefusedInput;
using tessarine_export::XmlDocument;
using tessarine_export::XmlNode;

namespace tessarine_studio {

namespace {

// Gives an item file's bytes, or nothing when there is no such file.
using FileReader = std::function<std::optional<QByteArray>(const QString& relativePath)>;

// The content of an item with no text: one paragraph end, which the JSON spells as an escaped
// newline. It takes 17 units of the size budget.
const QString emptyDelta = QStringLiteral("[{\"insert\":\"\\n\"}]");

// Checks the characters only, not the length or the places of the dashes. No slash, backslash or
// dot gets through, which the path built in loadScene() relies on.
bool isUuid(const QString& uuid) {
    for (QChar c : uuid) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == '-')) return false;
    }
    return true;
}

// Looks at direct children, so a sub-document's title is not taken for the item's own. A Title
// that is present but blank gives an empty string, not nullopt, and the callers' "Untitled" stands
// in only for a missing one.
std::optional<QString> titleOf(const XmlNode& item) {
    for (const XmlNode* child : item.children)
        if (!child->isText && child->name == u"Title") return child->deepText().trimmed();
    return std::nullopt;
}

const XmlNode* childNamed(const XmlNode& node, QStringView name) { return node.firstChildNamed(name); }

class Reader {
public:
    explicit Reader(FileReader files) : files_(std::move(files)) {}

    std::optional<ScrivenerProject> parseXml(const QString& xml, const QString& title) {
        // Declared outside the try block because the node pointers used below point into it.
        std::optional<XmlDocument> doc;
        try {
            doc.emplace(XmlDocument::parse(xml));
        } catch (const RefusedInput& e) {
            throw RefusedInput(QStringLiteral("The Scrivener project is refused: %1").arg(e.message()));
        } catch (const ReadError&) {
            return std::nullopt;
        }
        const XmlNode* binder = doc->findFirst(u"Binder");
        if (!binder) return std::nullopt;
        const XmlNode* draft = nullptr;
        ScrivenerProject project;
        project.title = title;
        QSet<QString> frontTitles;
        for (const XmlNode* item : binder->children) {
            if (item->isText) continue;
            const QString type = item->attributeOr(u"Type");
            if (type == u"DraftFolder") {
                if (!draft) draft = item;
            } else if (type == u"ResearchFolder") {
                project.research += collectScenes(*item, 1);
            } else if (type == u"Folder") {
                // Other top-level folders are passed over, and so are texts lying directly in the
                // binder.
                if (titleOf(*item).value_or(QString()).toLower() != u"front matter") continue;
                for (ScrivenerScene& scene : collectScenes(*item, 1)) {
                    const QString key = scene.title.toLower();
                    // Titles are compared without case over all front matter folders and the first
                    // one stays: "Dedication" followed by "dedication" gives one scene. The
                    // dropped text has already been loaded and counted against the budget.
                    if (frontTitles.contains(key)) continue;
                    frontTitles.insert(key);
                    project.frontMatter.push_back(std::move(scene));
                }
            }
        }
        if (!draft) return std::nullopt;
        QList<ScrivenerScene> loose;
        if (const XmlNode* children = childNamed(*draft, u"Children")) {
            for (const XmlNode* child : children->children) {
                if (child->isText) continue;
                const QString type = child->attributeOr(u"Type");
                const QString itemTitle = titleOf(*child).value_or(QStringLiteral("Untitled"));
                if (type == u"Folder") {
                    // Nested folders flatten into the chapter's scenes, and a folder with no texts
                    // beneath it gives no chapter. Depth starts at 2 because this item lies one
                    // level below the draft folder; the top-level folders above start at 1.
                    QList<ScrivenerScene> scenes = collectScenes(*child, 2);
                    if (!scenes.isEmpty()) project.chapters.push_back({itemTitle, std::move(scenes)});
                } else if (type == u"Text") {
                    loose.push_back(loadScene(child->attributeOr(u"UUID"), itemTitle));
                    loose += collectScenes(*child, 2);
                }
            }
        }
        // Texts outside a folder share one chapter that goes first wherever they stood: a folder
        // "One" followed by a text "Coda" gives "Chapter 1" with Coda, then "One".
        if (!loose.isEmpty()) project.chapters.prepend({QStringLiteral("Chapter 1"), std::move(loose)});
        if (project.chapters.isEmpty() && project.frontMatter.isEmpty() && project.research.isEmpty())
            return std::nullopt;
        return project;
    }

private:
    // Pre-order: a text comes before its sub-documents. The depth is bounded twice: by the XML
    // reader and here.
    QList<ScrivenerScene> collectScenes(const XmlNode& item, int depth) {
        QList<ScrivenerScene> out;
        // Runs before the children are looked up, and texts are descended into like folders, so an
        // item at level 1001 is refused even when it has no children.
        if (depth > ScrivenerParser::maxBinderDepth)
            throw RefusedInput(QStringLiteral("The Scrivener project nests binder items deeper than %1.")
                                   .arg(ScrivenerParser::maxBinderDepth));
        const XmlNode* children = childNamed(item, u"Children");
        if (!children) return out;
        for (const XmlNode* child : children->children) {
            if (child->isText) continue;
            const QString type = child->attributeOr(u"Type");
            if (type == u"Text") {
                out.push_back(
                    loadScene(child->attributeOr(u"UUID"), titleOf(*child).value_or(QStringLiteral("Untitled"))));
                out += collectScenes(*child, depth + 1);
            } else if (type == u"Folder") {
                out += collectScenes(*child, depth + 1);
            }
        }
        return out;
    }

    ScrivenerScene loadScene(const QString& uuid, const QString& title) {
        // The UUID becomes part of a path: anything but hex digits and dashes could leave the folder.
        if (!isUuid(uuid))
            throw RefusedInput(QStringLiteral("The Scrivener project is refused: the binder item \"%1\" has the "
                                              "UUID \"%2\", which is not one.")
                                   .arg(title, uuid.left(100)));
        // A text the binder shows several times is read and converted once; every showing
        // counts against the budget, since each becomes a scene of its own.
        const QString key = uuid.toLower();
        // Spellings of a UUID that differ only in case share one entry, whose files were looked up
        // under the spelling met first.
        auto cached = loaded_.constFind(key);
        if (cached == loaded_.constEnd()) {
            ScrivenerScene scene;
            const QString folder = QStringLiteral("Files/Data/") + uuid + u'/';
            const std::optional<QByteArray> rtf = files_(folder + QStringLiteral("content.rtf"));
            scene.deltaJson = rtf && !rtf->isEmpty() ? RtfToRich::convert(*rtf) : emptyDelta;
            const std::optional<QByteArray> synopsis = files_(folder + QStringLiteral("synopsis.txt"));
            if (synopsis && !synopsis->isEmpty()) {
                const QString text = QString::fromUtf8(*synopsis).trimmed();
                if (!text.isEmpty()) scene.synopsis = text;
            }
            cached = loaded_.insert(key, std::move(scene));
        }
        // Synopses count too. A text of 10 million units shown 14 times makes 140,000,000, past
        // the limit of 134,217,728, so the fourteenth showing is refused; thirteen still fit.
        total_ += cached->deltaJson.size() + (cached->synopsis ? cached->synopsis->size() : 0);
        if (total_ > ScrivenerParser::maxTotalText)
            throw RefusedInput(QStringLiteral("The Scrivener project is refused: its texts come to more than %1 "
                                              "million characters (a text shown in several places counts each "
                                              "time).")
                                   .arg(ScrivenerParser::maxTotalText >> 20));
        // The cached scene has no title, since binder items sharing a text may be named
        // differently; each gets a copy with its own.
        ScrivenerScene scene = *cached;
        scene.title = title;
        return scene;
    }

    FileReader files_;
    QHash<QString, ScrivenerScene> loaded_;
    qint64 total_ = 0;
};

}  // namespace

QString ScrivenerScene::plainText() const { return delta_text::joinedText(deltaJson).value_or(QString()).trimmed(); }
int ScrivenerScene::wordCount() const { return delta_text::count(deltaJson).words; }
int ScrivenerScene::charCount() const { return delta_text::count(deltaJson).chars; }
delta_text::Counts ScrivenerScene::counts() const { return delta_text::count(deltaJson); }

// Chapters only: front matter and research stay out of this total and of totalWords().
int ScrivenerProject::totalScenes() const {
    int total = 0;
    for (const ScrivenerChapter& chapter : chapters) total += int(chapter.scenes.size());
    return total;
}

int ScrivenerProject::totalWords() const {
    int total = 0;
    for (const ScrivenerChapter& chapter : chapters)
        for (const ScrivenerScene& scene : chapter.scenes) total += scene.wordCount();
    return total;
}

// Removes at most one suffix, in any letter case: "Novel.SCRIV" gives "Novel", and a name that is
// only a suffix gives "Untitled".
QString ScrivenerParser::titleFromPath(const QString& path) {
    QString title = path;
    for (QStringView suffix : {QStringView(u".scrivx"), QStringView(u".scriv"), QStringView(u".zip")}) {
        if (title.endsWith(suffix, Qt::CaseInsensitive)) {
            title.chop(suffix.size());
            break;
        }
    }
    title = title.trimmed();
    return title.isEmpty() ? QStringLiteral("Untitled") : title;
}

std::optional<ScrivenerProject> ScrivenerParser::parse(const QByteArray& zipBytes,
                                                       const std::optional<QString>& title) {
    const ArchiveReader archive(zipBytes);
    int chosen = -1;
    qsizetype chosenParts = 0;
    for (int i = 0; i < int(archive.entries().size()); ++i) {
        const auto& entry = archive.entries()[size_t(i)];
        if (entry.isDirectory() || !entry.name.toLower().endsWith(u".scrivx")) continue;
        const qsizetype parts = entry.name.count(u'/') + 1;
        // The .scrivx nearest the archive root wins, and the earlier entry on a tie:
        // "Novel.scriv/Novel.scrivx" has 2 parts and beats "Old/Novel.scriv/Novel.scrivx" with 3.
        if (chosen < 0 || parts < chosenParts) {
            chosen = i;
            chosenParts = parts;
        }
    }
    if (chosen < 0) return std::nullopt;
    const QString path = archive.entries()[size_t(chosen)].name;
    // Keeps the closing slash, as in "Novel.scriv/". For a .scrivx at the root lastIndexOf() gives
    // -1, so the length is 0 and the prefix is empty.
    const QString prefix = path.left(path.lastIndexOf(u'/') + 1);
    const QString text = QString::fromUtf8(archive.read(chosen));
    // Only the files the binder reaches are inflated, each under the archive's limits.
    Reader reader([&](const QString& relative) -> std::optional<QByteArray> {
        const int index = archive.indexOf(prefix + relative);
        if (index < 0 || archive.entries()[size_t(index)].isDirectory()) return std::nullopt;
        return archive.read(index);
    });
    return reader.parseXml(text, title ? *title : titleFromPath(path));
}

std::optional<ScrivenerProject> ScrivenerParser::parseDirectory(const QString& path) {
    const QFileInfo rootInfo(path);
    if (!rootInfo.isDir()) return std::nullopt;
    const QString root = rootInfo.canonicalFilePath();
    // Links may point anywhere: only what resolves inside the project folder is read.
    auto inside = [&](const QString& file) {
        const QString canonical = QFileInfo(file).canonicalFilePath();
        // The added slash keeps a sibling out: with the root "/books/Novel", "/books/Novel2/a"
        // does not match. A path that does not resolve has an empty canonical form and counts as
        // outside.
        return !canonical.isEmpty() && canonical.startsWith(root + u'/');
    };
    QString scrivx;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The System filter can also list pipes, devices and broken links. isFile() skips them
        // here, while a link to a regular file passes and is then checked by readFile().
        if (file.toLower().endsWith(u".scrivx") && it.fileInfo().isFile()) {
            scrivx = file;
            break;
        }
    }
    if (scrivx.isEmpty()) return std::nullopt;
    auto readFile = [&](const QString& file) {
        if (!inside(file))
            throw RefusedInput(
                QStringLiteral("The Scrivener project is refused: \"%1\" leads out of the project folder.")
                    .arg(QDir(path).relativeFilePath(file)));
        // Only regular files: opening a pipe waits for a writer that never comes, and a device
        // never ends. The size is checked before reading and again while reading.
        const QFileInfo info(file);
        const QString shown = QDir(path).relativeFilePath(file);
        if (!info.isFile())
            throw RefusedInput(
                QStringLiteral("The Scrivener project is refused: \"%1\" is not a regular file.").arg(shown));
        const auto tooLarge = [&] {
            return RefusedInput(QStringLiteral("The Scrivener project is refused: \"%1\" is larger than %2 MB.")
                                    .arg(shown)
                                    .arg(ScrivenerParser::maxFileBytes >> 20));
        };
        if (info.size() > ScrivenerParser::maxFileBytes) throw tooLarge();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw ReadError(QStringLiteral("The Scrivener project file \"%1\" cannot be read: %2")
                                .arg(shown, f.errorString()));
        // One byte past the limit is asked for, so a file that grew after the size check shows
        // itself: exactly 268,435,456 bytes pass, one more is refused.
        QByteArray bytes = f.read(ScrivenerParser::maxFileBytes + 1);
        if (bytes.size() > ScrivenerParser::maxFileBytes) throw tooLarge();
        return bytes;
    };
    const QByteArray bytes = readFile(scrivx);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    // The decoder converts only when its result is assigned to the QString above, so hasError()
    // has a meaning only after that line.
    if (decoder.hasError())
        throw ReadError(
            QStringLiteral("The Scrivener project file \"%1\" is not valid UTF-8.").arg(QFileInfo(scrivx).fileName()));
    const QString base = path.section(u'/', -1);
    Reader reader([&](const QString& relative) -> std::optional<QByteArray> {
        const QString file = path + u'/' + relative;
        const QFileInfo info(file);
        // exists() follows links, so a broken one reports false. Letting it through to readFile()
        // gets it refused as leading outside, where a plainly absent file just leaves the scene
        // without that part.
        if (!info.exists() && !info.isSymLink()) return std::nullopt;
        return readFile(file);
    });
    return reader.parseXml(text, titleFromPath(base));
}

}  // namespace tessarine_studio
