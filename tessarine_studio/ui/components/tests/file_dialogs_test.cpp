/*
 * Checks the text and paths given to file dialogs, and the swapping of the dialog object that the
 * whole process shares. The filter, name and start path tests call free functions and compare
 * strings, with no window opened. The start path also depends on the environment, so its test
 * points that at a temporary home first. The last test nests two fakes and relies on the end of
 * each scope bringing back the dialogs that were active before it.
 */
#include "ui/components/file_dialogs.h"

#include "fake_file_dialogs.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using tessarine_testing::FakeFileDialogs;

TEST(FileDialogs, NameFilterListsBothCases) {
    EXPECT_EQ(fileDialogNameFilter({}), QString());
    // The label is the extensions in upper case joined by commas. The pattern holds each one in
    // lower and then upper case, so a file named in capitals also matches where matching is
    // case-sensitive.
    EXPECT_EQ(fileDialogNameFilter({QStringLiteral("docx")}), QStringLiteral("DOCX (*.docx *.DOCX)"));
    EXPECT_EQ(fileDialogNameFilter({QStringLiteral("md"), QStringLiteral("markdown")}),
              QStringLiteral("MD, MARKDOWN (*.md *.MD *.markdown *.MARKDOWN)"));
}

TEST(FileDialogs, SuggestedNameGetsAnAllowedExtension) {
    struct Case {
        const char* name;
        QStringList extensions;
        const char* expected;
    };
    // An extension counts only if it is in the list, whatever its case: "Book" in "My.Book" is
    // not, so ".pdf" is added after it. Any entry of the list will do, not just the first, and an
    // empty list leaves the name alone.
    const Case cases[] = {
        {"book", {QStringLiteral("epub")}, "book.epub"},
        {"book.EPUB", {QStringLiteral("epub")}, "book.EPUB"},
        {"My.Book", {QStringLiteral("pdf")}, "My.Book.pdf"},
        {"script.fdx", {QStringLiteral("pdf"), QStringLiteral("fdx")}, "script.fdx"},
        {"notes", {}, "notes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withAllowedExtension(QString::fromUtf8(c.name), c.extensions), QString::fromUtf8(c.expected))
            << c.name;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is read in the initializer list, before the body overwrites it. had_ is needed
    // because qgetenv gives an empty array both for an unset variable and for one set to nothing.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the scope; the uses below pass string
    // literals.
    const char* name_;
    QByteArray old_;
    bool had_;
};

TEST(FileDialogs, DialogsStartInTheDocumentsFolderNotTheWorkingFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Declared after the temporary folder, so the variables are put back before that folder is
    // deleted.
    const ScopedEnv homeEnv("HOME", home.path().toUtf8());
    // Nothing creates this folder, so the user's own desktop settings cannot move the documents
    // folder elsewhere.
    const ScopedEnv configEnv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    const QString documents = home.filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(dialogStartPath(QStringLiteral("The Estuary.epub")), documents + QStringLiteral("/The Estuary.epub"));
    EXPECT_EQ(dialogStartPath(), documents);
    // A name with its own folder is where the author last chose.
    EXPECT_EQ(dialogStartPath(QStringLiteral("/srv/books/a.pdf")), QStringLiteral("/srv/books/a.pdf"));
    // A title with a slash is a name in the documents folder, not a folder under the working one.
    EXPECT_EQ(dialogStartPath(QStringLiteral("Act 1/2.fdx")), documents + QStringLiteral("/Act 1-2.fdx"));
    // Without a documents folder: the home folder.
    ASSERT_TRUE(QDir(documents).removeRecursively());
    EXPECT_EQ(dialogStartPath(QStringLiteral("a.pdf")), home.path() + QStringLiteral("/a.pdf"));
}

TEST(FileDialogs, ScopesInstallAndRestoreInOrder) {
    FileDialogs* system = &fileDialogs();
    auto outer = std::make_shared<FakeFileDialogs>();
    // A single answer is queued, so the test would notice if the inner scope used it up.
    outer->answer(QStringLiteral("/tmp/outer.docx"));
    {
        ScopedFileDialogs outerScope(outer);
        EXPECT_EQ(&fileDialogs(), outer.get());
        {
            auto inner = std::make_shared<FakeFileDialogs>();
            ScopedFileDialogs innerScope(inner);
            // A fake without an answer returns an empty string but still records the request.
            EXPECT_EQ(fileDialogs().openFile(nullptr, QStringLiteral("Pick"), {}), QString());  // nothing queued
            EXPECT_EQ(inner->requests.size(), 1);
        }
        EXPECT_EQ(fileDialogs().openFile(nullptr, QStringLiteral("Open Word file"), {QStringLiteral("docx")}),
                  QStringLiteral("/tmp/outer.docx"));
        // One request, not two: the call made in the inner scope went to the inner fake alone.
        ASSERT_EQ(outer->requests.size(), 1);
        EXPECT_EQ(outer->requests.front().title, QStringLiteral("Open Word file"));
        EXPECT_EQ(outer->requests.front().extensions, QStringList{QStringLiteral("docx")});
    }
    EXPECT_EQ(&fileDialogs(), system);
}

}  // namespace
