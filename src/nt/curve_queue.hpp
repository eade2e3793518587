// The engine's curve scheduling (nt/engine.hpp, step (4)): the composites
// on their way through ECM, queued by modulus class and plan, and the loop
// that runs one plan's curves on the lanes of a lane arithmetic, a lane
// taking the next waiting composite as soon as its own leaves. Hot for hard
// input: the loop around ecm_curves().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/assert.hpp"
#include "nt/bounded_vector.hpp"
#include "nt/ecm.hpp"
#include "nt/plan.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// A number whose prime factors all exceed trial_bound, and whose least
// prime factor is a candidate for its value's.
struct Piece {
  u64 n;
  std::uint32_t slot;   // the value it came from
  bool small = false;   // every prime of it was found by one curve
};

// Up to max_jobs composites, each in at most one queue at a time. The
// owner, Handler below, decides what a curve's gcd does to a job (take())
// and splits a job that ran out of curves (give_up()).
template <std::size_t max_jobs>
class CurveQueue {
 public:
  static constexpr std::uint32_t none = ~std::uint32_t{0};
  static_assert(max_jobs <= none, "jobs are numbered by std::uint32_t");

  // A composite on its way through ECM.
  struct Job {
    Piece piece;
    SplitRoute route;
    std::uint32_t sigma = 2;     // the next curve's parameter
    std::uint32_t started = 0;   // curves started at this step
    std::uint32_t finished = 0;  // and finished
    std::uint8_t step = 0;       // index into route.steps
    std::uint8_t lanes = 0;      // lanes running its curves now
    bool done = false;
    bool wide = false;           // its curves run on the wider lanes
    std::uint8_t whole = 0;      // curves that found all its primes
    std::uint32_t next = none;   // the job after it in its queue
  };

  // Leaves the jobs' storage uninitialised.
  CurveQueue() {}

  // A composite n >= rho_below of class c, queued for its route's first plan.
  void add(const Piece& p, ModulusClass c) {
    const SplitRoute route = split_route(p.n);
    jobs_.push_back(Job{p, route});
    enqueue(queue(c, route.steps[0].plan, false), static_cast<std::uint32_t>(jobs_.size() - 1));
  }

  // Whether composites wait for plan's curves of class c, on the wider
  // lanes or not.
  bool waiting(ModulusClass c, std::size_t plan, bool wide) {
    return queue(c, plan, wide).head != none;
  }

  // Every job is done (each plan's curves ran until their composites split
  // or moved on to a later plan of the round): the next round starts empty.
  void clear() { jobs_.clear(); }

  // The curves of one plan for the composites of class c waiting for them
  // (on the wider lanes or not), on the lanes of A, with the plan's bounds,
  // until each has split or moved on; a composite moves to the wider lanes
  // after escalate_after curves of the plan without a split.
  template <class A, ModulusClass c, bool wide, class Handler>
  void run(std::size_t plan_index, const EcmPlan& plan, std::uint32_t escalate_after,
           Handler& handler) {
    constexpr std::size_t width = A::width;
    Queue& waiting = queue(c, plan_index, wide);
    std::uint32_t next = waiting.head;
    std::array<std::uint32_t, width> lane;
    lane.fill(none);
    for (;;) {
      // Fill the free lanes: the next waiting composite, or another curve
      // of one in progress.
      for (auto& l : lane) {
        if (l != none) continue;
        while (next != none && jobs_[next].done) next = jobs_[next].next;
        if (next != none) {
          l = next;
          next = jobs_[l].next;
        } else {
          l = least_served<width, wide>(lane, plan_index);
          if (l == none) continue;
        }
        ++jobs_[l].lanes;
      }
      std::array<u64, width> n{}, sigma{}, found{};
      std::uint32_t any = none;
      for (std::size_t i = 0; i < width; ++i) {
        if (lane[i] == none) continue;
        Job& job = jobs_[lane[i]];
        any = lane[i];
        n[i] = job.piece.n;
        sigma[i] = job.sigma++;
        ++job.started;
      }
      if (any == none) break;
      // Free lanes run a copy of a live lane's curve; its answer is unused.
      for (std::size_t i = 0; i < width; ++i) {
        if (lane[i] != none) continue;
        n[i] = jobs_[any].piece.n;
        sigma[i] = 2;
      }
      ecm_curves(A(n.data()), n.data(), sigma.data(), plan, found.data());
      // Every lane's curve counts before a composite moves on.
      for (std::size_t i = 0; i < width; ++i) {
        if (lane[i] == none) continue;
        Job& job = jobs_[lane[i]];
        ++job.finished;
        if (on_these_lanes(job, plan_index, wide)) handler.take(job, found[i], plan_index);
      }
      for (std::size_t i = 0; i < width; ++i) {
        if (lane[i] == none) continue;
        Job& job = jobs_[lane[i]];
        // A composite split by another lane, moved on to its next plan or
        // to the wider lanes, leaves these lanes.
        if (on_these_lanes(job, plan_index, wide)) {
          const EcmStep step = job.route.steps[job.step];
          if (step.curves != 0 && job.finished >= step.curves) {
            // On to the next plan; its queue runs after this one, in this
            // round.
            ++job.step;
            FACTORS_ASSERT(job.route.steps[job.step].plan > plan_index);
            job.started = job.finished = 0;
            enqueue(queue(c, job.route.steps[job.step].plan, false), lane[i]);
          } else if (job.sigma >= max_curves + 2) {
            job.done = true;
            handler.give_up(job);
          } else if (!wide && step.curves == 0 && job.finished >= escalate_after) {
            // Its curves go on in the wider lanes, after this plan's
            // narrow ones.
            job.wide = true;
            enqueue(queue(c, plan_index, true), lane[i]);
          } else {
            continue;  // the lane keeps its composite
          }
        }
        --job.lanes;
        lane[i] = none;
      }
    }
    waiting = Queue{};
  }

 private:
  // The jobs waiting for one plan's curves in one class, in the order they
  // came, linked by Job::next: a job is in one queue at a time.
  struct Queue {
    std::uint32_t head = none;
    std::uint32_t tail = none;
  };

  // Whether the job still takes curves of this plan on these lanes.
  static bool on_these_lanes(const Job& job, std::size_t plan_index, bool wide) {
    return !job.done && job.route.steps[job.step].plan == plan_index && job.wide == wide;
  }

  // A composite in progress that may take one more curve at this step, the
  // one on the fewest lanes; none if there is none.
  template <std::size_t width, bool wide>
  std::uint32_t least_served(const std::array<std::uint32_t, width>& lane,
                             std::size_t plan_index) const {
    std::uint32_t best = none;
    for (const std::uint32_t l : lane) {
      if (l == none) continue;
      const Job& job = jobs_[l];
      if (!on_these_lanes(job, plan_index, wide)) continue;
      const EcmStep step = job.route.steps[job.step];
      if (step.curves != 0 && job.started >= step.curves) continue;
      if (best == none || job.lanes < jobs_[best].lanes) best = l;
    }
    return best;
  }

  Queue& queue(ModulusClass c, std::size_t plan, bool wide) {
    return (wide ? wide_queues_ : queues_)[static_cast<std::size_t>(c)][plan];
  }

  // Appends a job whose last queue, if any, is done with it.
  void enqueue(Queue& q, std::uint32_t job) {
    jobs_[job].next = none;
    (q.tail == none ? q.head : jobs_[q.tail].next) = job;
    q.tail = job;
  }

  BoundedVector<Job, max_jobs> jobs_;
  std::array<std::array<Queue, ecm_plan_count>, modulus_classes> queues_{};
  std::array<std::array<Queue, ecm_plan_count>, modulus_classes> wide_queues_{};
};

FACTORS_LEVEL_END
}  // namespace factors
