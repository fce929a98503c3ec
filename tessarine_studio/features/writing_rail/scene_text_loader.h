#pragma once

// Loads the texts of many scenes with a bounded number of loads in flight, so that opening the
// search on a large manuscript does not start thousands of requests at once. A load that fails
// gives the empty text. No widgets.

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace tessarine_studio {

class SceneTextLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxInFlight = 8;
    // The text of one entry (by index); a failure counts as the empty text.
    using Load = std::function<QCoro::Task<QString>(int entry)>;

    explicit SceneTextLoader(QObject* parent = nullptr) : QObject(parent) {}

    // Starts loading entries 0..count-1; `finished` follows once every load has ended (at once
    // for none).
    void start(int count, Load load, int maxInFlight = kMaxInFlight);
    bool isFinished() const { return finished_; }
    const std::vector<QString>& texts() const { return texts_; }
    std::vector<QString> takeTexts() { return std::move(texts_); }
    int peakInFlight() const { return peak_; }

Q_SIGNALS:
    void finished();

private:
    QCoro::Task<void> worker();
    void workerDone();

    Load load_;
    std::vector<QString> texts_;
    int next_ = 0;
    int inFlight_ = 0;
    int peak_ = 0;
    int workers_ = 0;
    bool finished_ = false;
};

}  // namespace tessarine_studio
