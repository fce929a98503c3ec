#pragma once

// The toolbar's and dialogs' texts in each locale, and how a host installs them.

#include <QMetaType>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

class QWidget;

namespace rich_text_editor {

// The toolbar's and dialogs' message keys.
#define RICH_LOCALIZATION_KEYS(X)                                                                                    \
    X(alignCenter)                                                                                                   \
    X(alignJustify) X(alignLeft) X(alignRight) X(apply) X(backgroundColor) X(bold) X(bulletList) X(caseSensitive)    \
        X(checkedList) X(clear) X(clearFormat) X(close) X(codeBlock) X(color) X(decreaseIndent) X(edit) X(enterLink) \
            X(font) X(fontColor) X(fontFamily) X(fontSize) X(headerStyle) X(heading1) X(heading2) X(heading3)        \
                X(heading4) X(heading5) X(heading6) X(hex) X(huge) X(increaseIndent) X(inlineCode) X(insertURL)      \
                    X(italic) X(large) X(link) X(material) X(moveToNextOccurrence) X(moveToPreviousOccurrence)       \
                        X(normal) X(numberedList) X(ok) X(pleaseEnterTextForYourLink) X(pleaseEnterTheLinkURL)       \
                            X(quote) X(redo) X(remove) X(search) X(searchSettings) X(selectColor) X(small)           \
                                X(strikeThrough) X(subscript) X(superscript) X(text) X(textDirection) X(underline)   \
                                    X(undo) X(visitLink) X(wholeWord)

// A locale by its codes, kept as texts: a country part may have three letters ("ku_CKB"), which
// QLocale cannot hold. Deprecated codes are replaced by their current ones on construction.
class RichLocale {
public:
    RichLocale() = default;
    RichLocale(QString language, QString country = {}, QString script = {});
    // "en_US", "en-GB", "de_DE.UTF-8", "sr_RS@latin", "zh_Hant_TW", "ku_CKB".
    static RichLocale parse(const QString& name);

    const QString& languageCode() const { return language_; }
    const QString& countryCode() const { return country_; }
    const QString& scriptCode() const { return script_; }
    // The codes joined by underscores ("zh_Hant_TW").
    QString toString() const;

private:
    QString language_;
    QString country_;
    QString script_;
};

// The texts of one locale. Objects are immutable; each load makes a new one.
class RichLocalizations {
public:
    // The table's name ("en_US") and the locale class it stands for ("RichLocalizationsEnUs").
    const QString& tableName() const { return table_; }
    QString className() const;

    // The text of a key; an unknown key is a programming error (std::invalid_argument).
    QString message(std::string_view key) const;
#define RICH_LOCALIZATION_GETTER(key) \
    QString key() const { return message(#key); }
    RICH_LOCALIZATION_KEYS(RICH_LOCALIZATION_GETTER)
#undef RICH_LOCALIZATION_GETTER

    // Every key, in table order.
    static const std::vector<std::string_view>& keys();
    // The localisation nearest to `widget`: its own or its closest parent's; null where none.
    static std::shared_ptr<const RichLocalizations> of(const QWidget* widget);

    explicit RichLocalizations(QString table);

private:
    QString table_;
};

// Serves the localisations: which locales it supports and the object for one of them.
class RichLocalizationsDelegate {
public:
    // True for the 47 languages, whatever the country or script.
    bool isSupported(const RichLocale& locale) const;
    // A new object; RichLocalizationsLoadError at once for a refused locale.
    std::shared_ptr<const RichLocalizations> load(const RichLocale& locale) const;
    // A scope keeps what it loaded whatever the new delegate.
    bool shouldReload(const RichLocalizationsDelegate&) const { return false; }
};
const RichLocalizationsDelegate& richLocalizationsDelegate();

// A refused locale asked for directly.
class RichLocalizationsLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A control was built where no localisation is installed.
class MissingRichLocalizationException : public std::logic_error {
public:
    MissingRichLocalizationException();
    // The message without the error's prefix.
    static QString message();
};

// The object of the locale's class; RichLocalizationsLoadError for a refused locale.
std::shared_ptr<const RichLocalizations> lookupRichLocalizations(const RichLocale& locale);

// Loads the locale's texts and hangs them on `widget` for every control built beneath it. A
// refused locale installs nothing and returns false (controls then fail as with none at all).
bool installRichLocalizations(QWidget* widget, const RichLocale& locale);
// The localisation for a control being built under `widget`; MissingRichLocalizationException
// where none is installed.
const RichLocalizations& loc(const QWidget* widget);

}  // namespace rich_text_editor

Q_DECLARE_METATYPE(std::shared_ptr<const rich_text_editor::RichLocalizations>)
