#pragma once

// How a book will read as an EPUB under a theme, inside a frame shaped like a reading device.
// Nothing is saved: the author switches theme and device and closes it.

#include "protocol/definitions/book_format.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include "book/book_input.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QSizeF>
#include <QWidget>

#include <array>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QStackedLayout;
class QTextBrowser;

namespace tessarine_studio {

class ProviderContainer;

namespace export_screens {

enum class PreviewDevice { iphone, ipad, paperwhite, paperback };
inline constexpr std::array kPreviewDevices{PreviewDevice::iphone, PreviewDevice::ipad, PreviewDevice::paperwhite,
                                            PreviewDevice::paperback};

struct DeviceSpec {
    const char* label;
    int width;
    int height;
    int frameRadius;
    int contentRadius;
    QColor paper;
};
const DeviceSpec& deviceSpec(PreviewDevice device);

// The scale that fits the device into the stage with 32 pixels around it, never below 0.
double deviceScale(PreviewDevice device, QSizeF stage);

class BookPreviewScreen : public QWidget {
    Q_OBJECT
public:
    BookPreviewScreen(ProviderContainer& container, tessarine_client::Book book, tessarine_client::Draft draft,
                      QWidget* parent = nullptr);

    // Shows the screen over the context's whole window; completes when it closes.
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container, tessarine_client::Book book,
                                  tessarine_client::Draft draft);

    PreviewDevice device() const { return device_; }
    const std::string& themeKey() const { return themeKey_; }
    bool isLoading() const { return loading_; }
    std::optional<QString> error() const { return error_; }
    QString html() const { return html_; }
    QRect frameRect() const;
    QComboBox* themeBox() const { return themeBox_; }
    QTextBrowser* view() const { return view_; }

    void selectDevice(PreviewDevice device);
    void selectTheme(const std::string& key);
    QCoro::Task<void> load();

Q_SIGNALS:
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ProviderContainer& container_;
    tessarine_client::Book book_;
    tessarine_client::Draft draft_;
    PreviewDevice device_ = PreviewDevice::iphone;
    std::string themeKey_;
    std::vector<tessarine_client::BookFormat> formats_;
    std::vector<tessarine_client::Chapter> chapters_;
    tessarine_export::SceneContents contents_;
    std::vector<tessarine_client::FrontMatterPage> pages_;
    bool loading_ = true;
    std::optional<QString> error_;
    QString html_;

    QWidget* stage_ = nullptr;
    QWidget* frame_ = nullptr;
    QTextBrowser* view_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* themeBox_ = nullptr;
    QButtonGroup* chips_ = nullptr;

    void rebuildHtml();
    void render();
    void placeFrame();
};

}  // namespace export_screens
}  // namespace tessarine_studio
