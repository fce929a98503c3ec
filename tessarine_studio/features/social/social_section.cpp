#include "features/social/social_section.h"

#include "features/social/discussions_tab.h"
#include "features/social/moderation_tab.h"
#include "features/social/social_widgets.h"

#include "core/providers/navigation_provider.h"
#include "core/registry/studio_commands.h"
#include "core/state/widget_binding.h"

#include <QVBoxLayout>

namespace tessarine_studio {

SocialSection::SocialSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("socialSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    binding_ = new WidgetBinding(this, container_,
                                 [this](ConsumerRef& ref) { showTab(ref.watch(socialSubSectionProvider)); });
}

void SocialSection::showTab(SocialSubSection subSection) {
    if (shown_ == static_cast<int>(subSection)) return;
    shown_ = static_cast<int>(subSection);
    delete tab_;
    switch (subSection) {
        case SocialSubSection::discussions:
            tab_ = new DiscussionsTab(container_, this);
            break;
        case SocialSubSection::moderation:
            tab_ = new ModerationTab(container_, this);
            break;
        case SocialSubSection::authors:
        case SocialSubSection::myBlog:
            tab_ = centredMessage(QString(), QString::fromLatin1(kNotAvailableYet), false, this);
            tab_->setObjectName(QStringLiteral("socialTabNotAvailable"));
            break;
    }
    layout()->addWidget(tab_);
}

}  // namespace tessarine_studio
