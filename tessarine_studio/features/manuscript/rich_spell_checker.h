#pragma once

// Spelling underlines of one rich-text controller: the whole plain text is checked a while after
// the last text change, the misspelt ranges are kept, and the editor view's run builder cuts runs
// so those ranges draw a wavy red underline.

#include "features/manuscript/spell_check_service.h"

#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rich_text_editor {
class RichController;
struct TextSpan;
struct TextSpanRequest;
}  // namespace rich_text_editor

namespace tessarine_studio {

class RichSpellChecker : public QObject {
    Q_OBJECT
public:
    using CheckFn = std::function<QCoro::Task<std::vector<SpellRange>>(QString)>;
    static constexpr int kCheckDelayMs = 600;

    // `check` defaults to the shared spell-check service.
    explicit RichSpellChecker(rich_text_editor::RichController& controller, CheckFn check = {},
                              QObject* parent = nullptr);
    ~RichSpellChecker() override;

    const std::vector<SpellRange>& errors() const { return errors_; }
    bool pending() const { return pending_; }
    bool underlinesEnabled() const { return underlinesEnabled_; }
    void setUnderlinesEnabled(bool enabled);
    rich_text_editor::RichController* controller() const { return controller_; }

    // The editor view's run builder.
    std::vector<rich_text_editor::TextSpan> buildSpan(const rich_text_editor::TextSpanRequest& request) const;
    // The range's text now, or none when the text has grown shorter than its end.
    std::optional<QString> wordFor(const SpellRange& range) const;
    // Replaces the range while it still holds `word`; otherwise checks again and changes nothing.
    bool applyCorrection(const SpellRange& range, const QString& word, const QString& replacement);
    void forceRecheck();
    // Stops listening and cancels the pending check; safe to call twice.
    void dispose();

Q_SIGNALS:
    void changed();
    // Where underlines appeared or went, in the current text's offsets: only the lines holding
    // these ranges need drawing again.
    void underlinesChanged(const std::vector<tessarine_studio::SpellRange>& ranges);

private:
    void onControllerChange();
    bool underlinesShown() const { return underlinesEnabled_ && !pending_; }
    QCoro::Task<void> runCheck();

    rich_text_editor::RichController* controller_;
    CheckFn check_;
    int listenerId_ = 0;
    QString lastText_;
    quint64 textRevision_ = 0;  // raised by every text change
    QTimer timer_;
    std::vector<SpellRange> errors_;
    bool pending_ = false;
    bool underlinesEnabled_ = true;
    bool disposed_ = false;
};

}  // namespace tessarine_studio
