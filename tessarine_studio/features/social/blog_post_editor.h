#pragma once

// The workspace editor of one post of the author's blog: title, excerpt, tags and the rich-text
// body, saved with "Save" (which first asks when a newer copy was saved elsewhere) and published
// or unpublished from here. Only edits of the content make the post unsaved, and the workspace
// saves an unsaved post when its tab closes or the project changes.

#include "features/social/blog_providers.h"

#include "core/registry/tab_content.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace rich_text_editor {
class RichController;
}

namespace tessarine_studio {

class ProviderContainer;
class WorldNodeTagEditor;

class BlogPostEditor final : public QWidget {
    Q_OBJECT
public:
    BlogPostEditor(ProviderContainer& container, tessarine_client::UuidValue postId, QWidget* parent = nullptr);
    ~BlogPostEditor() override;

    // With `askFirst`, a newer copy saved elsewhere is not replaced unless the author says so.
    // Failures reach the caller; false when nothing was saved (no post, the author kept theirs).
    QCoro::Task<bool> save(bool askFirst);
    QCoro::Task<void> togglePublish();
    // Unsaved edits, including typing not yet announced by the document.
    bool hasUnsavedChanges() const;
    bool isLoaded() const { return post_.has_value(); }

    const std::optional<tessarine_client::BlogPost>& post() const { return post_; }
    rich_text_editor::RichController& controller() const { return *controller_; }
    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* excerptField() const { return excerpt_; }
    WorldNodeTagEditor* tagEditor() const { return tags_; }
    QWidget* bodyEditor() const { return body_; }
    QLabel* statusChip() const { return chip_; }
    QPushButton* publishButton() const { return publish_; }
    QPushButton* saveButton() const { return saveButton_; }
    QLabel* failureText() const { return failure_; }
    QPushButton* retryButton() const { return retry_; }
    bool isDirty() const { return dirty_; }

private:
    QCoro::Task<void> load();
    void apply(const tessarine_client::BlogPost& post);
    void markDirty();
    void listenToBody();
    void showStatus();
    void refreshButtons();
    void showFailure(const QString& error);
    std::string bodyJson() const;
    QCoro::Task<bool> confirmOverwrite();

    ProviderContainer& container_;
    tessarine_client::UuidValue postId_;
    std::optional<tessarine_client::BlogPost> post_;
    std::optional<tessarine_client::UuidValue> blogId_;
    std::unique_ptr<rich_text_editor::RichController> controller_;
    int bodySubscription_ = 0;
    QStackedLayout* stack_;
    QWidget* spinner_;
    QWidget* failurePage_;
    QLabel* failure_;
    QPushButton* retry_;
    QWidget* editorPage_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* excerpt_ = nullptr;
    WorldNodeTagEditor* tags_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* chip_ = nullptr;
    QPushButton* publish_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    std::vector<std::string> tagList_;
    // What was loaded or last saved, to tell typing the document has not yet announced.
    std::string baseline_;
    bool loading_ = true;
    bool dirty_ = false;
    bool saving_ = false;
    bool publishing_ = false;
};

// The workspace tab of a blog post, with the handle that saves its unsaved edits.
TabContent buildBlogPostTab(ProviderContainer& container, const TabContentRequest& request);

}  // namespace tessarine_studio
