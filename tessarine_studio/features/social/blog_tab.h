#pragma once

// "My Blog": the view that starts the author's blog, or the blog's settings (title, address,
// description, public or not) and its posts, each published or a draft, opened in the workspace
// to be written. What the author cannot do (the server refused) is said in a message.

#include "features/social/blog_providers.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class LoadingPage;
class ProviderContainer;
class ToggleSwitch;
class WidgetBinding;

class CreateBlogView final : public QWidget {
    Q_OBJECT
public:
    explicit CreateBlogView(ProviderContainer& container, QWidget* parent = nullptr);
    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    QPushButton* createButton() const { return create_; }

private:
    void create();
    ProviderContainer& container_;
    QLineEdit* title_;
    QPlainTextEdit* description_;
    QPushButton* create_;
};

// One row of the post list.
class BlogPostRow final : public QWidget {
    Q_OBJECT
public:
    BlogPostRow(const tessarine_client::BlogPost& post, QWidget* parent = nullptr);
    const tessarine_client::BlogPost& post() const { return post_; }
    QLabel* subtitle() const { return subtitle_; }
    QLabel* chip() const { return chip_; }
    QToolButton* publishButton() const { return publish_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }

private:
    tessarine_client::BlogPost post_;
    QLabel* subtitle_;
    QLabel* chip_;
    QToolButton* publish_;
    QToolButton* edit_;
    QToolButton* delete_;
};

class BlogManagementView final : public QWidget {
    Q_OBJECT
public:
    BlogManagementView(ProviderContainer& container, tessarine_client::Blog blog, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return title_; }
    QLineEdit* slugField() const { return slug_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    ToggleSwitch* publicSwitch() const { return public_; }
    QLabel* addressLine() const { return address_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* newPostButton() const { return newPost_; }
    LoadingPage* postsPage() const { return postsPage_; }
    QList<BlogPostRow*> rows() const;
    bool settingsChanged() const { return changed_; }
    const tessarine_client::Blog& blog() const { return blog_; }

private:
    void markChanged();
    void showAddress();
    void refreshSave();
    void saveSettings();
    void newPost();
    void editPost(const tessarine_client::BlogPost& post);
    void togglePublish(const tessarine_client::BlogPost& post);
    void deletePost(const tessarine_client::BlogPost& post);
    void showRows(const BlogPostList& posts);

    ProviderContainer& container_;
    tessarine_client::Blog blog_;
    QLineEdit* title_;
    QLineEdit* slug_;
    QPlainTextEdit* description_;
    ToggleSwitch* public_;
    QLabel* address_;
    QPushButton* save_;
    QPushButton* newPost_;
    LoadingPage* postsPage_;
    QWidget* rowsBox_;
    WidgetBinding* binding_;
    AsyncValue<BlogPostList> shown_;
    bool changed_ = false;
    bool saving_ = false;
};

class BlogTab final : public QWidget {
    Q_OBJECT
public:
    explicit BlogTab(ProviderContainer& container, QWidget* parent = nullptr);
    CreateBlogView* createView() const;
    BlogManagementView* managementView() const;
    LoadingPage* page() const { return page_; }

private:
    ProviderContainer& container_;
    LoadingPage* page_;
    QVBoxLayout* holder_;
    QWidget* shownView_ = nullptr;
    WidgetBinding* binding_;
};

// Opens the post in the workspace (an open tab of it is shown instead) and shows the workspace.
void openBlogPostTab(ProviderContainer& container, const tessarine_client::BlogPost& post);

}  // namespace tessarine_studio
