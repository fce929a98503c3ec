#pragma once

// A spell engine for the host's tests: flags the words it is told to and records each call.

#include "spell_check_engine.h"

#include <QSet>

namespace tessarine_host::test_support {

// A checker that flags the words in `misspelled` and records what it was asked.
class FakeSpellEngine : public SpellEngine {
public:
    bool available = true;
    QSet<QString> misspelled;
    QStringList guesses;
    QStringList checked;
    QStringList learned;
    QStringList ignored;

    bool isAvailable() const override { return available; }
    bool isCorrect(QStringView word) override {
        checked.append(word.toString());
        return !misspelled.contains(word.toString());
    }
    QStringList suggest(const QString&) override { return guesses; }
    void learn(const QString& word) override { learned.append(word); }
    void ignore(const QString& word) override { ignored.append(word); }
};

}  // namespace tessarine_host::test_support
