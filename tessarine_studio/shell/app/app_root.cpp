#include "shell/app/app_root.h"

#include "shell/app/activity_detector.h"

#include "core/registry/studio_commands.h"

#include "core/state/widget_binding.h"
#include "core/preferences/display_preferences.h"
#include "ui/theme/tessarine_colors.h"
#include "core/preferences/tessarine_palette.h"
#include "ui/theme/indicator_style.h"
#include "ui/theme/tessarine_theme.h"
#include "core/preferences/ui_scale.h"
#include "l10n/rich_localizations.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

class PlaceholderMainScreen : public QWidget {
public:
    explicit PlaceholderMainScreen(QWidget* parent) : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("Tessarine Studio"), this);
        QFont f = label->font();
        f.setFamily(displayFontFamily());
        f.setPixelSize(28);
        f.setBold(true);
        label->setFont(f);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        setObjectName(QStringLiteral("placeholderMainScreen"));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), TessarineColors::surface1); }
};

// The palette last copied into the process-wide colour roles.
std::optional<TessarinePalette>& appliedPaletteSlot() {
    static std::optional<TessarinePalette> palette;
    return palette;
}

}  // namespace

QWidget* makePlaceholderMainScreen(QWidget* parent) { return new PlaceholderMainScreen(parent); }

AppRoot::AppRoot(ProviderContainer& container, std::shared_ptr<tessarine_client::Client> client,
                 std::shared_ptr<tessarine_client::AuthSessionManager> session, ContentFactory content, QWidget* parent,
                 SignInScreen::Options signInOptions)
    : QWidget(parent) {
    setWindowTitle(QStringLiteral("Tessarine Studio"));
    // The studio declares one locale: the editor toolbar's texts are United States English,
    // whatever the system's language.
    rich_text_editor::installRichLocalizations(
        this, rich_text_editor::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    // The colours, theme and scale are in place before the first view is built.
    binding_ = new WidgetBinding(this, container, [this](ConsumerRef& ref) {
        const QColor accent = ref.watch(accentColorProvider);
        const TessarinePalette palette = ref.watch(themePaletteProvider);
        const UiScale scale = ref.watch(uiScaleProvider);
        applyAppearance(accent, palette, static_cast<int>(scale));
    });
    auto* layout = new QStackedLayout(this);
    signIn_ = new SignInScreen(container, std::move(client), std::move(session),
                               content ? std::move(content) : ContentFactory(makePlaceholderMainScreen),
                               std::move(signInOptions));
    layout->addWidget(signIn_);
    // Input anywhere, the sign-in screen's included, keeps the author present.
    new ActivityDetector(container, this);
    // The celebration of completed quests, above the content for the whole run.
    if (const auto* overlay = registries(container).command(commands::celebrationOverlay)) (*overlay)(container, this);
}

AppRoot::~AppRoot() = default;

void AppRoot::applyAppearance(const QColor& accent, const TessarinePalette& palette, int scaleIndex) {
    const auto scale = static_cast<UiScale>(scaleIndex);
    auto& applied = appliedPaletteSlot();
    const bool firstTime = !appliedScale_.has_value();
    const bool paletteChanged = !applied || applied->id() != palette.id() || !applied->sameColorsAs(palette);
    const bool scaleChanged = appliedScale_ != scaleIndex;
    if (paletteChanged) {
        TessarineColors::apply(palette);
        applied = palette;
    }
    if (scaleChanged) {
        setGlobalUiScaleFactor(uiScaleFactor(scale));
        appliedScale_ = scaleIndex;
    }

    // The theme follows the accent (and the ink roles of the palette); the application palette
    // and font carry it to every widget. No application-wide style sheet: it would drop the
    // fonts that widgets set for themselves.
    TessarineTheme theme = TessarineTheme::lightEditorial(accent);
    const double factor = uiScaleFactor(scale);
    installIndicatorStyle();
    qApp->setPalette(theme.toPalette());
    qApp->setFont(theme.applicationFont(factor));
    setCurrentTheme(std::move(theme));

    if (!firstTime && (paletteChanged || scaleChanged)) forceFullRebuild();
}

void AppRoot::forceFullRebuild() {
    if (rebuildScheduled_) return;
    rebuildScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildScheduled_ = false;
        ++fullRebuilds_;
        QWidget* root = window();
        QList<QPointer<QWidget>> widgets{root};
        for (QWidget* w : root->findChildren<QWidget*>()) widgets.append(w);
        for (const QPointer<QWidget>& w : widgets) {
            if (!w) continue;
            QEvent event(appearanceChangedEventType());
            QCoreApplication::sendEvent(w, &event);
            w->update();
        }
    });
}

}  // namespace tessarine_studio
