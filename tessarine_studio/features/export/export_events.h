/*
 * Defines the events for a finished export, each of which builds its own display sentence in
 * toString. The three book formats share one base that holds the titles and the wording, and
 * differ only in the format word they hand to it; a project folder export stands apart with its
 * own text and component.
 */
#pragma once

// The events an export fires: the activity log and notifications show their texts.

#include "core/events/app_event.h"

namespace tessarine_studio {

// Exported "<book title>" (<draft name>) as <FORMAT>.
class BookExportedEvent : public AppEvent {
public:
    const QString& bookTitle() const { return bookTitle_; }
    const QString& draftName() const { return draftName_; }
    QString toString() const override {
        return QStringLiteral("Exported ") + quoted(bookTitle_) + QStringLiteral(" (") + draftName_ +
               QStringLiteral(") as ") + QString::fromLatin1(format_);
    }

protected:
    // Protected, so a book export is always announced through a subclass that names its format.
    BookExportedEvent(QString bookTitle, QString draftName, const char* format)
        : AppEvent(EventComponent::book),
          bookTitle_(std::move(bookTitle)),
          draftName_(std::move(draftName)),
          format_(format) {}

private:
    QString bookTitle_;
    QString draftName_;
    // Only the pointer is kept, so the text must outlive the event; the subclasses pass string
    // literals, which do.
    const char* format_;
};

// A type of its own lets a listener tell the formats apart. With the title Emberfall and the draft
// Second it reads: Exported "Emberfall" (Second) as PDF.
class PdfExportedEvent final : public BookExportedEvent {
public:
    PdfExportedEvent(QString bookTitle, QString draftName)
        : BookExportedEvent(std::move(bookTitle), std::move(draftName), "PDF") {}
};
class DocxExportedEvent final : public BookExportedEvent {
public:
    DocxExportedEvent(QString bookTitle, QString draftName)
        : BookExportedEvent(std::move(bookTitle), std::move(draftName), "DOCX") {}
};
class EpubExportedEvent final : public BookExportedEvent {
public:
    EpubExportedEvent(QString bookTitle, QString draftName)
        : BookExportedEvent(std::move(bookTitle), std::move(draftName), "EPUB") {}
};

// Exported "<project name>" as a Markdown/Mermaid folder
class ProjectFolderExportedEvent final : public AppEvent {
public:
    explicit ProjectFolderExportedEvent(QString projectName)
        : AppEvent(EventComponent::project), projectName_(std::move(projectName)) {}
    const QString& projectName() const { return projectName_; }
    QString toString() const override {
        return QStringLiteral("Exported ") + quoted(projectName_) + QStringLiteral(" as a Markdown/Mermaid folder");
    }

private:
    QString projectName_;
};

}  // namespace tessarine_studio
