#include "engine/ListingPool.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <new>
#include <system_error>

namespace parvex {
namespace {

// How often this thread has gone to sleep waiting for something: a listing served from memory
// never does; one that waits for a disk, a network or a file-system daemon does. Being
// preempted by another busy thread does not count. Windows keeps no such count for a thread,
// so there the pool never finds the file system slow and the walks list alone.
long Waits() {
#ifdef _WIN32
    return 0;
#else
    rusage usage;
    return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nvcsw : 0;
#endif
}

class BufferSink final : public EntrySink {
public:
    explicit BufferSink(ListedFolder& listed) : listed_(listed) {}
    void Add(std::string_view name, EntryKind kind, std::uint64_t size) override {
        listed_.entries.push_back(
            {listed_.names.size(), static_cast<std::uint32_t>(name.size()), kind, size});
        listed_.names += name;
    }
    void Unexamined(std::string_view name, int error) override {
        listed_.unexamined.push_back({std::string(name), error});
    }

private:
    ListedFolder& listed_;
};

}  // namespace

void ListedFolder::Replay(EntrySink& sink) const {
    for (const Entry& entry : entries) {
        sink.Add(std::string_view(names).substr(entry.nameOffset, entry.nameLength), entry.kind,
                 entry.size);
    }
    for (const Unexamined& entry : unexamined) {
        sink.Unexamined(entry.name, entry.error);
    }
}

ListingPool::ListingPool(FileSystem& fileSystem, std::size_t threads, bool always)
    : fileSystem_(fileSystem), always_(always), threadCount_(threads) {
    if (always_) {
        std::lock_guard lock(mutex_);
        StartThreads();
    }
}

// The threads start the first time the file system turns slow: starting them costs about as
// much as scanning a small tree, and most comparisons of local trees never need them.
void ListingPool::StartThreads() {
    if (!threads_.empty()) {
        return;
    }
    try {
        threads_.reserve(threadCount_);
        for (std::size_t i = 0; i < threadCount_; ++i) {
            threads_.emplace_back([this] { Work(); });
        }
    } catch (const std::system_error&) {
        // Fewer threads than asked: the walks list what nobody else does.
    } catch (const std::bad_alloc&) {
    }
}

ListingPool::~ListingPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

bool ListingPool::Budget::TryTake() {
    std::size_t now = open.load(std::memory_order_relaxed);
    do {
        if (now >= maxOpen) {
            return false;
        }
    } while (!open.compare_exchange_weak(now, now + 1, std::memory_order_relaxed));
    return true;
}

// One listing in sixteen is measured while the file system is fast: enough to notice it
// turning slow within a few dozen folders, and a system call too few to show.
int ListingPool::ListSampled(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink) {
    if (sampled_.fetch_add(1, std::memory_order_relaxed) % 16 != 0 && !Slow()) {
        return fileSystem_.List(folder, filter, sink);
    }
    const long waitsBefore = Waits();
    const int error = fileSystem_.List(folder, filter, sink);
    Note(Waits() > waitsBefore);
    return error;
}

void ListingPool::Note(bool waited) {
    constexpr int kBound = 64;
    int now = waiting_.load(std::memory_order_relaxed);
    while (!waiting_.compare_exchange_weak(
        now, std::clamp(now + (waited ? 1 : -1), -kBound, kBound), std::memory_order_relaxed)) {
    }
    if (waited && now <= 0) {
        std::lock_guard lock(mutex_);  // so no thread misses the change between check and wait
        StartThreads();
        work_.notify_all();
    }
}

std::shared_ptr<ListingPool::Job> ListingPool::Submit(const OpenFolder& parent, std::string name,
                                                      std::size_t depth, Budget& budget) {
    if (depth > budget.maxDepth || !budget.TryTake()) {
        return nullptr;
    }
    std::shared_ptr<Job> job;
    try {
        job = std::make_shared<Job>(parent, std::move(name), depth, budget);
    } catch (...) {
        budget.Give();
        throw;
    }
    bool wake;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        wake = idle_ > 0 && Slow();
    }
    if (wake) {
        work_.notify_one();
    }
    return job;
}

ListedFolder& ListingPool::Take(Job& job) {
    std::unique_lock lock(mutex_);
    if (job.state_ == Job::State::Queued) {
        job.state_ = Job::State::Running;  // a thread that finds it in the queue passes it by
        lock.unlock();
        Run(job);
        lock.lock();
        job.state_ = Job::State::Done;
    }
    job.awaited_ = true;
    done_.wait(lock, [&] { return job.state_ == Job::State::Done; });
    job.budget.Give();  // its folder is the walk's now
    return job.result_;
}

void ListingPool::Abandon(Job& job) {
    {
        std::unique_lock lock(mutex_);
        if (job.state_ == Job::State::Queued) {
            job.state_ = Job::State::Done;  // a thread that finds it in the queue passes it by
            job.budget.Give();
            return;
        }
        job.awaited_ = true;
        done_.wait(lock, [&] { return job.state_ == Job::State::Done; });
    }
    AbandonChildren(job);  // they open folders inside this one: first
    fileSystem_.Close(job.result_.folder);
    job.budget.Give();
}

void ListingPool::AbandonChildren(Job& job) {
    for (auto& [index, child] : job.children_) {
        if (child) {
            Abandon(*child);
        }
    }
    job.children_.clear();
}

void ListingPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        work_.wait(lock, [this] { return stopping_ || (!queue_.empty() && Slow()); });
        --idle_;
        if (stopping_) {
            return;
        }
        // The oldest first: the walks enter them next.
        const std::shared_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        if (job->state_ != Job::State::Queued) {
            continue;
        }
        job->state_ = Job::State::Running;
        lock.unlock();
        Run(*job);
        lock.lock();
        job->state_ = Job::State::Done;
        if (job->awaited_) {
            done_.notify_all();
        }
    }
}

// Opens and lists one folder, and reads its subfolders ahead; notes whether that waited for
// the file system.
void ListingPool::Run(Job& job) {
    const long waitsBefore = Waits();
    ListedFolder& result = job.result_;
    try {
        result.openError =
            fileSystem_.OpenChild(job.parent, job.name, result.folder, Links::Follow);
        if (result.openError == 0) {
            BufferSink sink(result);
            result.error = fileSystem_.List(result.folder, job.budget.filter, sink);
            ReadAheadOf(job);
        }
    } catch (...) {
        result.exception = std::current_exception();
    }
    Note(Waits() > waitsBefore);
}

// Links to folders are left to the walk: in a dense graph of links most are refused, and
// listing them ahead would be work thrown away.
void ListingPool::ReadAheadOf(Job& job) {
    if (!Slow()) {
        return;
    }
    const std::vector<ListedFolder::Entry>& entries = job.result_.entries;
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind != EntryKind::Folder) {
            continue;
        }
        const std::string_view name = std::string_view(job.result_.names)
                                          .substr(entries[i].nameOffset, entries[i].nameLength);
        // Room first: a job submitted and not recorded would keep its folder open for good.
        auto& [index, child] = job.children_.emplace_back(i, nullptr);
        child = Submit(job.result_.folder, std::string(name), job.depth + 1, job.budget);
        if (!child) {
            job.children_.pop_back();
            return;  // too deep, or the budget is spent
        }
    }
}

}  // namespace parvex
