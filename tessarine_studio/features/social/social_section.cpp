/*
 * Shows one social tab at a time, following the current sub-section. The binding watches
 * socialSubSectionProvider and hands its value to showTab, which destroys the old tab and builds
 * the new one in the same layout. Nothing of a tab's state is kept here, so returning to a
 * sub-section starts with a new widget.
 */
#include "features/social/social_section.h"

#include "features/social/authors_tab.h"
#include "features/social/blog_tab.h"
#include "features/social/discussions_tab.h"
#include "features/social/moderation_tab.h"

#include "core/providers/navigation_provider.h"
#include "core/state/widget_binding.h"

#include <QVBoxLayout>

namespace tessarine_studio {

SocialSection::SocialSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("socialSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made after the layout, because showTab adds the tab to layout().
    binding_ = new WidgetBinding(this, container_,
                                 [this](ConsumerRef& ref) { showTab(ref.watch(socialSubSectionProvider)); });
}

void SocialSection::showTab(SocialSubSection subSection) {
    // A repeated value must not rebuild the tab, or what the author had open in it would be lost.
    if (shown_ == static_cast<int>(subSection)) return;
    shown_ = static_cast<int>(subSection);
    // Null the first time, which delete allows. Destroying a widget also takes it out of the
    // layout, leaving room for the next.
    delete tab_;
    switch (subSection) {
        case SocialSubSection::discussions:
            tab_ = new DiscussionsTab(container_, this);
            break;
        case SocialSubSection::moderation:
            tab_ = new ModerationTab(container_, this);
            break;
        case SocialSubSection::authors:
            tab_ = new AuthorsTab(container_, this);
            break;
        case SocialSubSection::myBlog:
            tab_ = new BlogTab(container_, this);
            break;
    }
    layout()->addWidget(tab_);
}

}  // namespace tessarine_studio
