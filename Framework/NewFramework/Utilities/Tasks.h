#pragma once

#include <deque>
#include <memory>

// A job that is started once and then asked whether it has finished.
class TaskBase
{
public:
    virtual ~TaskBase() = default;
    virtual void Start() = 0;
    virtual bool IsDone() = 0;
};

// Tasks run one after another, front first, with no time-out: each is started when the one
// before it reports done. Main thread.
class CompoundTask : public TaskBase
{
public:
    void AddTask(std::shared_ptr<TaskBase> task) { m_Tasks.push_back(std::move(task)); }
    // Starts the front task, if any.
    void Start() override;
    // Drops every finished task at the front, starting the next one each time, so several may
    // finish in one call; true once the queue is empty.
    bool IsDone() override;

private:
    std::deque<std::shared_ptr<TaskBase>> m_Tasks;
};
