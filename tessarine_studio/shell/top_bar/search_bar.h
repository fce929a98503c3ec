#pragma once

// The top bar's search: an icon that widens into a field; 350 ms after the last edit of two or
// more characters it asks the server and lists the hits under the field, grouped by kind.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QFontMetrics;
class QLineEdit;
class QFrame;
class QVariantAnimation;

namespace tessarine_client {
struct SearchResult;
}

namespace tessarine_studio {

class ProviderContainer;

// A hit's path ("Project › Book › Chapter") fitted into `width`: whole when it fits, else each
// step cut with an ellipsis to a fair share of the room, so that every step still shows.
QString fitSearchBreadcrumb(const QString& path, const QFontMetrics& metrics, int width);

// The delay before a search: restarted by every edit. Tests give a hand-fired one.
class SearchDelay {
public:
    virtual ~SearchDelay() = default;
    virtual void start(int milliseconds, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};
std::unique_ptr<SearchDelay> makeTimerSearchDelay();

class SearchBar : public QWidget {
public:
    SearchBar(ProviderContainer& container, QWidget* parent = nullptr,
              std::unique_ptr<SearchDelay> delay = makeTimerSearchDelay());
    ~SearchBar() override;

    void open();
    void collapse();
    bool isExpanded() const { return expanded_; }
    bool isSearching() const { return searching_; }
    bool panelShown() const;
    QLineEdit* field() const { return field_; }
    // The hits as the panel lists them: group headings and titles in order.
    QStringList panelLines() const;
    // Acts as a click on the hit with that title.
    bool chooseHit(const QString& title);
    // Acts as the clear mark.
    void clearQuery();

    // Off in tests: widening and shrinking happen at once.
    static void setAnimated(bool animated);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onQueryChanged(const QString& text);
    void runSearch(QString query);
    void showPanel();
    void removePanel();
    void onResultSelected(const tessarine_client::SearchResult& result);
    void setExpandValue(double v);
    void finishCollapse();

    ProviderContainer& container_;
    std::unique_ptr<SearchDelay> delay_;
    QLineEdit* field_ = nullptr;
    QWidget* clear_ = nullptr;
    QFrame* panel_ = nullptr;
    QVariantAnimation* expand_ = nullptr;
    std::vector<tessarine_client::SearchResult> results_;
    bool expanded_ = false;
    bool collapsing_ = false;
    bool searching_ = false;
    double expandValue_ = 0;
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace tessarine_studio
