#pragma once

// Scripts built and described for the screenplay tests, and random ones for the round trips.

#include "screenplay/script_document.h"

#include <QRandomGenerator>
#include <QStringList>

namespace tessarine_export::testing {

using namespace Qt::Literals::StringLiterals;

using Type = ScriptElementType;

inline ScriptBlock block(const QString& id, Type type, const QString& text) { return ScriptBlock(id, type, text); }

inline QString describe(const ScriptDocument& doc) {
    QString out;
    for (const auto& b : doc.blocks()) {
        out += b.id() + u' ' + scriptElementTypeName(b.type()) + u" ["_s + b.text() + u"]\n"_s;
    }
    return out;
}

// What a format can carry of the six screenplay types, so a random script survives a round
// trip: headings and cues in upper case, actions that look like nothing else, speeches whose
// cue is followed by their lines.
struct RandomScriptOptions {
    bool multiLineAction = true;  // an action paragraph with several lines
    bool forcedHeadings = true;   // headings without an INT/EXT prefix
};

inline ScriptDocument randomScript(QRandomGenerator& rng, int scenes, RandomScriptOptions options = {}) {
    static const QStringList places = {u"KITCHEN"_s, u"CAFÉ ÉTOILE"_s, u"ROOFTOP – NIGHT"_s, u"OLD MILL"_s};
    static const QStringList names = {u"MARA"_s, u"ŻANNA"_s, u"DR. OKAFOR"_s, u"JO (V.O.)"_s};
    static const QStringList words = {u"rain"_s,   u"the"_s, u"glass"_s,   u"déjà"_s, u"vu"_s,
                                      u"slowly"_s, u"🎬"_s,   u"«quiet»"_s, u"and"_s,  u"light"_s};
    static const QStringList transitions = {u"CUT"_s, u"SMASH CUT"_s, u"FADE OUT."_s, u"DISSOLVE"_s};
    const auto pick = [&](const QStringList& list) { return list[rng.bounded(static_cast<int>(list.size()))]; };
    const auto sentence = [&] {
        QString s = u"Then"_s;
        const int n = 1 + rng.bounded(9);
        for (int i = 0; i < n; ++i) s += u' ' + pick(words);
        return s + u'.';
    };
    ScriptBlocks blocks;
    int id = 0;
    const auto add = [&](Type type, const QString& text) {
        blocks.append(ScriptBlock(u"b"_s + QString::number(++id), type, text));
    };
    for (int s = 0; s < scenes; ++s) {
        const bool forced = options.forcedHeadings && rng.bounded(4) == 0;
        add(Type::sceneHeading, forced ? pick(places) : (rng.bounded(2) ? u"INT. "_s : u"EXT. "_s) + pick(places));
        QString action = sentence();
        if (options.multiLineAction && rng.bounded(3) == 0) action += u'\n' + sentence();
        add(Type::action, action);
        const int speeches = rng.bounded(4);
        for (int k = 0; k < speeches; ++k) {
            add(Type::character, pick(names));
            if (rng.bounded(3) == 0) add(Type::parenthetical, u"(softly)"_s);
            const int lines = 1 + rng.bounded(2);
            for (int l = 0; l < lines; ++l) add(Type::dialogue, sentence());
            if (rng.bounded(4) == 0) add(Type::action, sentence());
        }
        if (rng.bounded(3) == 0) add(Type::transition, pick(transitions));
    }
    return ScriptDocument(ScriptFormatProfile::screen, std::move(blocks));
}

}  // namespace tessarine_export::testing
