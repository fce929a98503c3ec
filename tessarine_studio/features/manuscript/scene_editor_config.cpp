/*
 * Sets up the editor for a scene: paragraph look, Tab key, the styling of world node, tracked
 * change and footnote attributes, and what a tap on them does. sceneEditorConfig copies the hooks
 * it needs into callbacks that the editor calls later, so a changed hook takes effect only with a
 * newly built config. Apart from that, footnoteTextAtSelection and applyFootnote read and write
 * the footnote attribute at the controller's selection.
 */
#include "features/manuscript/scene_editor_config.h"

#include <QFont>

#include "controller/rich_controller.h"
#include "delta/json.h"
#include "document/attribute.h"
#include "editor/default_styles.h"
#include "editor/text_style.h"

#include <QKeyEvent>

namespace tessarine_studio {

namespace rte = rich_text_editor;

namespace {

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Gives none for a null or any other value that is not a string, which spares callers the
// exception a mismatched get would throw.
std::optional<QString> textValue(const rte::Attribute& a) {
    if (!a.value().is_string()) return std::nullopt;
    return QString::fromStdString(a.value().get<std::string>());
}

}  // namespace

// Accepts both forms that encodeWorldNodeIds writes, a bare id or a JSON array, and takes the
// first usable one: ["", "b2"] gives b2. Letter case is kept, unlike in decodeWorldNodeIds.
std::optional<QString> firstWorldNodeId(const QString& value) {
    const QString trimmed = value.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        // Parsing with exceptions off turns malformed JSON into a value that is not an array, so
        // it ends as no id.
        const rte::Json list = rte::Json::parse(trimmed.toStdString(), nullptr, false);
        if (list.is_array())
            for (const rte::Json& id : list)
                if (id.is_string() && !id.get<std::string>().empty())
                    return QString::fromStdString(id.get<std::string>());
        return std::nullopt;
    }
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

bool handleSceneTabKey(rte::RichController& controller, int key, Qt::KeyboardModifiers modifiers, bool release,
                       bool readOnly) {
    const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;
    // A Tab with a modifier held is left to others, as are key releases; without the release test
    // one stroke would indent twice.
    if (key != Qt::Key_Tab || release || readOnly || (modifiers & held)) return false;
    const int start = controller.selection().start();
    const int end = controller.selection().end();
    // Selected text is replaced: with 5 to 9 selected, four characters go, four spaces come in and
    // the caret lands at 9.
    controller.replaceText(start, end - start, QStringLiteral("    "), rte::TextSelection::collapsed(start + 4));
    return true;
}

QString manuscriptFontFamily() {
    // The static initialiser registers the substitution on the first call only, before the family
    // name is handed out, so Qt can resolve the name where only the substitute is installed.
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("Merriweather"), QStringLiteral("Merriweather Light 18pt"));
        return true;
    }();
    (void)substituted;
    return QStringLiteral("Merriweather");
}

rte::RichEditorConfig sceneEditorConfig(rte::RichController& controller, const SceneEditorHooks& hooks) {
    rte::RichEditorConfig config;
    config.padding = rte::EdgeInsets::all(hooks.narrowScreen ? 12 : 18);
    config.scrollable = false;  // the page scrolls, not the scene

    auto styles = std::make_shared<rte::DefaultStyles>();
    rte::DefaultTextBlockStyle paragraph;
    paragraph.style.fontFamily = manuscriptFontFamily();
    paragraph.style.fontSize = 16;
    paragraph.style.height = 1.8;
    // Read-only text is drawn at half opacity.
    paragraph.style.color = withAlpha(QColor::fromRgba(0xFF26294D), hooks.readOnly ? 0.5 : 1.0);
    styles->paragraph = paragraph;
    config.customStyles = std::move(styles);

    // The key callback keeps this bare pointer, so the controller must outlive the config and any
    // editor using it.
    rte::RichController* c = &controller;
    const bool readOnly = hooks.readOnly;
    config.onKeyPressed = [c, readOnly](const QKeyEvent& event,
                                        const rte::Node*) -> std::optional<rte::KeyEventResult> {
        const bool release = event.type() == QEvent::KeyRelease;
        if (handleSceneTabKey(*c, event.key(), event.modifiers(), release, readOnly))
            return rte::KeyEventResult::Handled;
        return std::nullopt;  // the editor's own handling
    };

    const bool linksVisible = hooks.linksVisible;
    const auto authorColor = hooks.authorColor;
    // Called with one attribute at a time; a key not handled below gets an empty style, which adds
    // nothing.
    config.customStyleBuilder = [linksVisible, authorColor](const rte::Attribute& a) {
        rte::TextStyle style;
        const std::string& key = a.key();
        const auto colour = [&] {
            // A tracked change without a readable author still asks authorColor, with an empty
            // name; the fixed colour serves only when no such hook is set.
            const QString author = textValue(a).value_or(QString());
            return authorColor ? authorColor(author) : QColor::fromRgba(0xFF6366F1);
        };
        // A null value means the attribute is absent, so it gets no link look. With links hidden
        // the text looks like its surroundings while the attribute stays in the document.
        if (key == "worldNode" && !a.value().is_null() && linksVisible) {
            style.color = QColor::fromRgba(0xFF4F46E5);
            style.decoration = rte::DecorationDotted;
            style.decorationColor = QColor::fromRgba(0xFF4F46E5);
        } else if (key == "tracked-insert") {
            const QColor c = colour();
            style.backgroundColor = withAlpha(c, 0.18);
            style.decoration = rte::DecorationUnderline;
            style.decorationColor = c;
        } else if (key == "tracked-delete") {
            const QColor c = colour();
            style.color = c;
            style.decoration = rte::DecorationLineThrough;
            style.decorationColor = c;
        } else if (key == "footnote" && !a.value().is_null()) {
            style.color = QColor::fromRgba(0xFF6366F1);
            style.decoration = rte::DecorationDotted;
            style.decorationColor = QColor::fromRgba(0xFF6366F1);
        }
        return style;
    };

    const auto openWorldNode = hooks.openWorldNode;
    const auto showFootnote = hooks.showFootnote;
    config.customRecognizerBuilder = [openWorldNode, showFootnote](
                                         const rte::Attribute& a,
                                         const rte::RichText&) -> std::optional<rte::TapRecognizer> {
        // The text is copied into the recognizer, since the tap comes long after the attribute
        // reference is gone.
        const auto value = textValue(a);
        if (!value) return std::nullopt;
        if (a.key() == "worldNode") {
            return rte::TapRecognizer([openWorldNode, value] {
                // The id is worked out at the tap, and for a mention of several nodes the first
                // one opens. Without an id or a hook the tap does nothing.
                if (const auto id = firstWorldNodeId(*value); id && openWorldNode) openWorldNode(*id);
            });
        }
        if (a.key() == "footnote") {
            return rte::TapRecognizer([showFootnote, value] {
                if (showFootnote) showFootnote(*value);
            });
        }
        return std::nullopt;
    };
    return config;
}

// Three answers: none when there is no valid selection, an empty string when the selection carries
// no footnote, otherwise the footnote's text.
std::optional<QString> footnoteTextAtSelection(const rte::RichController& controller) {
    if (controller.selection().start() < 0 || controller.selection().end() < 0) return std::nullopt;
    const rte::Style style = controller.getSelectionStyle();
    if (const rte::Attribute* a = style.attribute("footnote"); a && a->value().is_string())
        return QString::fromStdString(a->value().get<std::string>());
    return QString();
}

void applyFootnote(rte::RichController& controller, const QString& text) {
    int start = controller.selection().start();
    int end = controller.selection().end();
    if (start < 0 || end < 0) return;
    if (start == end) {
        // An attribute needs a character to sit on, so a bare caret first gets an asterisk. With
        // the caret at 7, it goes in at 7 and is selected, and the change below retains 7 and then
        // marks 1.
        controller.replaceText(start, 0, QStringLiteral("*"), rte::TextSelection::range(start, start + 1));
        end = start + 1;
    }
    const QString trimmed = text.trimmed();
    rte::Json attrs = rte::Json::object();
    // In a Delta a null attribute removes the key, so blank text takes the footnote off the
    // selected range.
    attrs["footnote"] = trimmed.isEmpty() ? rte::Json(nullptr) : rte::Json(trimmed.toStdString());
    rte::Delta change;
    // At the start of the document there is nothing to skip, and a retain of length 0 would be an
    // empty operation.
    if (start > 0) change.retain(start);
    change.retain(end - start, rte::AttributeMap(attrs));
    controller.compose(change, controller.selection(), rte::ChangeSource::Local);
}

}  // namespace tessarine_studio
