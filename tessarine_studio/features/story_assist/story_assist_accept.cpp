#include "features/story_assist/story_assist_accept.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

namespace tessarine_studio {

using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::ComicElement;
using tessarine_client::ComicPanel;
using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::PictureBookPage;
using tessarine_client::PictureBookPageElement;
using tessarine_client::PictureBookSpread;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;

namespace {

std::string geometryJson(const NormalizedRect& frame) {
    Json geometry = frame.toJson();
    geometry["rotationDegrees"] = 0.0;
    return tessarine_client::dumpJson(geometry);
}

const std::string& panelStyleJson() {
    static const std::string style =
        R"({"borderColor":"#000000","borderWidth":2,"cornerRadius":0,"gutter":8,"clipContent":true,"backgroundColor":"#FFFFFF"})";
    return style;
}

Json fullCrop() { return NormalizedCrop{}.clamp().toJson(); }

Json placeholderPayload(const ProposalElement& element) {
    Json payload = Json::object();
    payload["assetId"] = element.assetId.value_or(QString()).toStdString();
    payload["crop"] = fullCrop();
    if (const auto* note = proposalMetadataText(element, "note")) payload["note"] = *note;
    return payload;
}

Json comicPayload(const ProposalElement& element) {
    Json payload = Json::object();
    const std::string text = element.text.value_or(QString()).toStdString();
    if (element.kind == u"balloon") {
        payload["shape"] = "speech";
        payload["text"] = text;
        payload["tail"] = Json{{"x", 0.5}, {"y", 1.0}};
        payload["style"] = Json{{"fontSize", 13}};
        if (const auto* speaker = proposalMetadataText(element, "speaker")) payload["speaker"] = *speaker;
    } else if (element.kind == u"caption") {
        payload["text"] = text;
        payload["style"] = Json{{"fontWeight", "bold"}};
    } else {
        payload = placeholderPayload(element);
    }
    if (element.source) payload["sourceRef"] = StoryAssistAccept::sourceRefJson(*element.source);
    return payload;
}

Json pictureBookPayload(const ProposalElement& element) {
    Json payload = Json::object();
    if (element.kind == u"image") {
        payload = placeholderPayload(element);
    } else {
        payload["delta"] = element.delta ? element.delta->toStdString() : std::string(R"([{"insert":""}])");
        payload["style"] = Json{{"fontSize", 22}};
        payload["color"] = "#000000";
        payload["alignment"] = "left";
    }
    if (element.source) payload["sourceRef"] = StoryAssistAccept::sourceRefJson(*element.source);
    return payload;
}

// Spread i of the pages: layout "single", one page of the book's background that `fill` fills
// from the proposal page. One creation time for the whole call.
template <typename Spread, typename Page, typename Document, typename Fill>
RecordList<Spread> spreadsOf(const Document& document, const std::vector<ProposalPage>& pages, Fill fill) {
    const DateTime createdAt = DateTime::now().toUtc();
    RecordList<Spread> spreads;
    spreads.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        Spread spread;
        spread.id = UuidValue::random();
        spread.documentId = document.id;
        spread.sortOrder = static_cast<std::int64_t>(i);
        spread.layout = "single";
        spread.createdAt = createdAt;
        Page page;
        page.id = UuidValue::random();
        page.spreadId = spread.id;
        page.sortOrder = 0;
        page.backgroundColor = document.defaultBackground;
        page.createdAt = createdAt;
        fill(page, pages[i], createdAt);
        spread.pages.emplace();
        spread.pages->push_back(std::move(page));
        spreads.push_back(std::move(spread));
    }
    return spreads;
}

void fillComicPage(ComicBookPage& page, const ProposalPage& proposal, const DateTime& createdAt) {
    RecordList<ComicPanel> panels;
    RecordList<ComicElement> elements;
    std::int64_t k = 0;
    for (std::size_t j = 0; j < proposal.panels.size(); ++j) {
        const ProposalPanel& proposed = proposal.panels[j];
        const NormalizedRect panelFrame = proposed.frame.clamp();
        ComicPanel panel;
        panel.id = UuidValue::random();
        panel.pageId = page.id;
        panel.sortOrder = static_cast<std::int64_t>(j);
        panel.readingOrder = static_cast<std::int64_t>(j);
        panel.geometryJson = geometryJson(panelFrame);
        panel.styleJson = panelStyleJson();
        panel.createdAt = createdAt;
        for (const ProposalElement& proposedElement : proposed.elements) {
            ComicElement element;
            element.id = UuidValue::random();
            element.pageId = page.id;
            element.panelId = panel.id;
            element.type = proposedElement.kind.toStdString();
            element.sortOrder = k;
            element.readingOrder = k;
            // Elements of a panel keep their frames inside it.
            element.geometryJson = geometryJson(proposedElement.frame.clamp().fromParent(panelFrame));
            element.payloadJson = tessarine_client::dumpJson(comicPayload(proposedElement));
            element.createdAt = createdAt;
            elements.push_back(std::move(element));
            ++k;
        }
        panels.push_back(std::move(panel));
    }
    page.panels = std::move(panels);
    page.elements = std::move(elements);
}

void fillPictureBookPage(PictureBookPage& page, const ProposalPage& proposal, const DateTime& createdAt) {
    RecordList<PictureBookPageElement> elements;
    for (std::size_t j = 0; j < proposal.elements.size(); ++j) {
        const ProposalElement& proposed = proposal.elements[j];
        PictureBookPageElement element;
        element.id = UuidValue::random();
        element.pageId = page.id;
        element.type = proposed.kind == u"image" ? "image" : "text";
        element.sortOrder = static_cast<std::int64_t>(j);
        element.geometryJson = geometryJson(proposed.frame.clamp());
        element.payloadJson = tessarine_client::dumpJson(pictureBookPayload(proposed));
        element.createdAt = createdAt;
        elements.push_back(std::move(element));
    }
    page.elements = std::move(elements);
}

}  // namespace

Json StoryAssistAccept::sourceRefJson(const ProposalSourceRef& ref) {
    Json out = Json::object();
    out["beatKind"] = ref.beatKind.toStdString();
    out["body"] = ref.body.toStdString();
    if (ref.page) out["page"] = *ref.page;
    if (ref.panel) out["panel"] = *ref.panel;
    return out;
}

RecordList<ComicBookSpread> StoryAssistAccept::comicSpreads(const tessarine_client::ComicBookDocument& document,
                                                            const std::vector<ProposalPage>& pages) {
    return spreadsOf<ComicBookSpread, ComicBookPage>(document, pages, fillComicPage);
}

RecordList<PictureBookSpread> StoryAssistAccept::pictureBookSpreads(
    const tessarine_client::PictureBookDocument& document, const std::vector<ProposalPage>& pages) {
    return spreadsOf<PictureBookSpread, PictureBookPage>(document, pages, fillPictureBookPage);
}

}  // namespace tessarine_studio
