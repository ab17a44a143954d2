#pragma once

// Gathers FileDetails off the calling thread, so that a file on a mount that
// does not answer (a hung network share) never holds the window: helper
// threads run GatherFileDetails and hand the details back on the thread that
// owns the gatherer, through its event loop.
//
// A newer request supersedes an unfinished one: the older one's details are
// dropped when they come. Helpers are detached and never joined, so a helper
// stuck in the kernel holds neither the owner's thread nor its destruction
// nor the end of the process; it keeps only the shared channel alive. At most
// kMaxHelpers helpers run at once, so a hung mount costs that many threads at
// most however many of its files are selected; a request made while all of
// them wait is taken by the first that returns.

#include <QByteArray>
#include <QObject>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "file_details.h"

// The details of one request, or what GatherFileDetails threw instead.
struct GatheredDetails {
    FileDetails details;
    std::exception_ptr error;
};

class FileDetailsGatherer : public QObject {
  public:
    static constexpr int kMaxHelpers = 4;

    // `deliver` runs on the owner's thread with the details of the latest
    // request that Gather did not return itself.
    explicit FileDetailsGatherer(std::function<void(GatheredDetails)> deliver,
                                 QObject* parent = nullptr);
    ~FileDetailsGatherer() override;
    FileDetailsGatherer(const FileDetailsGatherer&) = delete;
    FileDetailsGatherer& operator=(const FileDetailsGatherer&) = delete;

    // Starts gathering the details of `resultLine`. Returns them when they are
    // there within `patience` (a file that answers: the caller draws at once);
    // otherwise nothing, and they are delivered when they come.
    std::optional<GatheredDetails> Gather(const QByteArray& resultLine,
                                          std::chrono::milliseconds patience);

    // The outstanding request, if any, is not delivered.
    void Supersede();

    // True while a request is neither returned nor delivered nor superseded.
    bool Pending() const;

    struct Channel;

  private:
    static void Serve(const std::shared_ptr<Channel>& channel);
    void Deliver();

    std::shared_ptr<Channel> channel_;
    std::function<void(GatheredDetails)> deliver_;
};
