/*
 * Creates one screen for each content position when the frame is built and later only changes
 * which of them is on top. A screen therefore keeps its state while another one shows. The stack's
 * index, the slot in screens_ and the position are the same number, which holds because the
 * constructor fills both in one ascending loop.
 */
#include "shell/main_screen/main_content_frame.h"

#include "core/registry/registries.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

namespace {

// The screen a feature registered for the section; its name for a placeholder. A section nobody
// registered is refused at start-up, so here it only shows its name as well.
QWidget* makeScreen(TessarineSection section, ProviderContainer& container, QWidget* parent) {
    // Three cases fall through to the placeholder: no entry for the section, an entry holding an
    // empty factory, and a factory that returns null.
    if (const SectionScreenFactory* make = registries(container).section(section); make && *make)
        if (QWidget* screen = (*make)(container, parent)) return screen;
    return MainContentFrame::placeholder(section, parent);
}

}  // namespace

MainContentFrame::MainContentFrame(ProviderContainer& container, int position, QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, currentTheme().scaffoldBackground);
    setPalette(pal);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kContentPositionCount; ++i) {
        QWidget* screen = makeScreen(sectionAtContentPosition(i), container, this);
        screens_[static_cast<std::size_t>(i)] = screen;
        stack_->addWidget(screen);
    }
    setPosition(position);
}

void MainContentFrame::setPosition(int position) {
    // A position out of range goes to the nearest end: -1 shows the first screen,
    // kContentPositionCount the last.
    stack_->setCurrentIndex(std::clamp(position, 0, kContentPositionCount - 1));
}

int MainContentFrame::position() const { return stack_->currentIndex(); }

QWidget* MainContentFrame::screenAt(int position) const {
    // Unlike setPosition, this does not clamp: a caller asking for a screen outside the range gets
    // null.
    if (position < 0 || position >= kContentPositionCount) return nullptr;
    return screens_[static_cast<std::size_t>(position)];
}

QWidget* MainContentFrame::placeholder(TessarineSection section, QWidget* parent) {
    auto* screen = new QWidget(parent);
    auto* column = new QVBoxLayout(screen);
    auto* title = new QLabel(sectionTitle(section), screen);
    title->setAlignment(Qt::AlignCenter);
    QFont f(displayFontFamily());
    f.setPixelSize(22);
    f.setBold(true);
    title->setFont(f);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, TessarineColors::softInk);
    title->setPalette(pal);
    column->addWidget(title);
    screen->setAccessibleName(sectionTitle(section));
    return screen;
}

}  // namespace tessarine_studio
