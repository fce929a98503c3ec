#pragma once

// A toolbar over a controller in a window, for the toolbar's tests.

#include "controller/rich_controller.h"
#include "l10n/rich_localizations.h"
#include "toolbar/simple_toolbar.h"
#include "toolbar/toolbar_buttons.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace toolbar_testing {

using namespace rich_text_editor;

inline std::shared_ptr<Document> docOf(const std::string& json) { return Document::fromJson(Json::parse(json)); }

// A window with the en_US texts installed, a controller and a toolbar over it.
struct Host {
    explicit Host(const std::string& json = R"([{"insert":"hello world\n"}])", RichSimpleToolbarConfig config = {})
        : controller(docOf(json)) {
        installRichLocalizations(&window, RichLocale(QStringLiteral("en"), QStringLiteral("US")));
        auto* column = new QVBoxLayout(&window);
        toolbar = new RichSimpleToolbar(controller, std::move(config), &window);
        column->addWidget(toolbar);
    }

    // The button whose tooltip is `tooltip` (a dropdown or an icon button).
    template <typename T = QToolButton>
    T* button(const QString& tooltip) const {
        for (T* b : window.findChildren<T*>()) {
            if (b->toolTip() == tooltip) return b;
        }
        return nullptr;
    }
    RichToolbarIconButton* icon(const char* tooltip) const {
        return button<RichToolbarIconButton>(QString::fromUtf8(tooltip));
    }
    const Style style() const { return controller.getSelectionStyle(); }
    QString attr(const char* key) const {
        const Style style = controller.getSelectionStyle();
        const Attribute* a = style.attribute(key);
        if (!a) return QStringLiteral("<none>");
        return a->value().is_string() ? QString::fromStdString(a->value().get<std::string>())
                                      : QString::fromStdString(a->value().dump());
    }

    // The controller outlives the views over it, as in every host.
    RichController controller;
    QWidget window;
    RichSimpleToolbar* toolbar = nullptr;
};

}  // namespace toolbar_testing
