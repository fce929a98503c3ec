#pragma once

// The area beside the rail that holds the screens of all eleven sections at once and shows the
// one of the current section. Hidden screens keep their state (scroll positions, typed text,
// open tabs), so returning to a section finds it as it was left.

#include "core/navigation/tessarine_section.h"

#include <QWidget>

#include <array>

class QStackedLayout;

namespace tessarine_studio {

class ProviderContainer;

class MainContentFrame : public QWidget {
public:
    // Creates every section screen now, each once, in content-position order.
    MainContentFrame(ProviderContainer& container, int position, QWidget* parent = nullptr);

    void setPosition(int position);
    int position() const;
    // The screen at a content position (0..10).
    QWidget* screenAt(int position) const;

    // A plain screen naming the section, for sections whose screens come later.
    static QWidget* placeholder(TessarineSection section, QWidget* parent);

private:
    QStackedLayout* stack_ = nullptr;
    std::array<QWidget*, kContentPositionCount> screens_{};
};

}  // namespace tessarine_studio
