// The batched search: the least prime factors of many values at once, the
// slow ones spread over the lanes of a lane arithmetic. Hot for hard input
// (large primes and products of large primes): Baillie-PSW and ECM.
//
// Algorithm:
//  (1) Even values and 0 take 2; trial division settles the values with a
//      prime factor below trial_bound, and those below small_bound^2.
//  (2) Every other value becomes a piece: a number whose prime factors all
//      exceed trial_bound, and whose least prime factor is a candidate for
//      its value's. A piece below trial_bound^2 is prime; a perfect square
//      is replaced by its root; the rest wait for the primality test.
//  (3) Baillie-PSW runs on the waiting pieces of one modulus class a
//      group of lanes at a time. A prime is a candidate; a cube is
//      replaced by its root; a composite from 2^40 is tried by the primes
//      up to early_trial_bound (plan.hpp); the rest is split by
//      Pollard-Brent below rho_below (in a batch, a walk per lane, refilled
//      as each composite splits), or waits for curves.
//  (4) ECM runs (nt/curve_queue.hpp) on the waiting composites of one class and one plan, a
//      curve per lane; a lane whose composite splits, or moves on to its
//      next plan, takes the next waiting one at once; with none left, it
//      runs another curve of a composite still in progress. Both parts of a
//      split go back to (2). A curve whose gcd is the whole composite found
//      every prime of it at once, which happens when they are all small
//      (below a few thousand, every curve's group orders are smooth): the
//      first such curve has trial division look up to the cube root of n
//      (unless the trial before the curves went past it), and once they
//      are telling (plan.hpp), up to further_trial_bound;
//      failing that, a bounded Pollard-Brent splits n, and its parts, whose
//      primes are as small, take Pollard-Brent again instead of curves
//      sized for their bit length.
//      After max_curves curves Pollard-Brent, which always ends, splits the
//      composite.
//  (5) Steps (2) to (4) repeat until nothing waits; each value's answer is
//      the least of its candidates.
// The values go through in chunks of at most hard_values values that (1)
// does not settle, each chunk from (2) to (5) before the next: the
// engine's lists have fixed capacities, derived below from that count, and
// it allocates nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <type_traits>

#include "engine_storage.hpp"
#include "level.hpp"
#include "nt/arith.hpp"
#include "nt/assert.hpp"
#include "nt/bounded_vector.hpp"
#include "nt/bpsw.hpp"
#include "nt/curve_queue.hpp"
#include "nt/ecm.hpp"
#include "nt/further_trial.hpp"
#include "nt/lanes.hpp"
#include "nt/montgomery.hpp"
#include "nt/plan.hpp"
#include "nt/rho.hpp"
#include "nt/rho_lanes.hpp"
#include "nt/trial.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// The most primes, counted with multiplicity, of a 64-bit value whose
// primes all exceed trial_bound: the most pieces a value can be split into.
constexpr std::size_t most_primes_above_trial_bound() {
  u64 p = trial_bound + 1;
  while (!detail::is_small_prime(static_cast<std::uint32_t>(p))) ++p;  // the least above trial_bound
  std::size_t count = 0;
  for (u128 product = p; product <= ~u64{0}; product *= p) ++count;
  return count;
}
inline constexpr std::size_t max_pieces_per_value = most_primes_above_trial_bound();
static_assert(max_pieces_per_value == 6, "1031^6 < 2^64 < 1031^7");

// Family: the lane arithmetics of each modulus class (nt/families.hpp).
// hard_values: how many values that trial division does not settle go
// through (2) to (5) at once.
//
// An Engine holds its lists in itself (sizeof grows with hard_values, 384
// bytes a value) and allocates nothing.
template <LaneFamily Family, std::size_t hard_values>
class Engine {
 public:
  // Leaves the lists' storage uninitialised, even as Engine().
  Engine() {}

  // out[i] = the least prime factor of values[i] (2 for 0, 1 for 1), for
  // any number of values. out may be values: each value is read before
  // its answer is written.
  void run(std::span<const u64> values, std::span<u64> out) {
    FACTORS_ASSERT(values.size() == out.size());
    for (std::size_t begin = 0, i = 0; i < values.size(); begin = i) {
      // A chunk ends at its hard_values-th hard value, or before its
      // 2^32nd value: a piece knows its value by a 32-bit index.
      const std::size_t end = begin + std::min<std::size_t>(values.size() - begin, none);
      out_ = out.subspan(begin);
      // Counted here, not by pieces_.size(): the compiler would reload that
      // after every store to out, which may alias it.
      for (std::size_t hard = 0; i < end && hard < hard_values; ++i) {
        const u64 n = values[i];
        if ((n & 1) == 0) {
          out[i] = 2;
          continue;
        }
        const u64 t = n == 1 ? 1 : trial_divide(n);
        out[i] = t != 0 ? t : ~u64{0};
        if (t == 0) {
          pieces_.push_back({n, static_cast<std::uint32_t>(i - begin)});
          ++hard;
        }
      }
      while (!pieces_.empty()) {
        classify();
        test<ModulusClass::below_2_50>();
        test<ModulusClass::below_2_62>();
        test<ModulusClass::below_2_63>();
        test<ModulusClass::below_2_64>();
        waiting_.clear();
        walks();
        for (std::size_t plan = 0; plan < ecm_plan_count; ++plan) {
          curves<ModulusClass::below_2_50>(plan);
          curves<ModulusClass::below_2_62>(plan);
          curves<ModulusClass::below_2_63>(plan);
          curves<ModulusClass::below_2_64>(plan);
        }
        jobs_.clear();
      }
    }
  }

 private:
  // The capacities, for a chunk of hard_values values. The pieces of a
  // value that are in play at once (in pieces_, waiting_, walking_ or a
  // job not done) are disjoint factors of it: each split leaves two parts
  // whose product divides the whole, a root replaces a power, and a piece
  // found prime or with a small prime leaves play. Their primes all exceed
  // trial_bound, so there are at most max_pieces_per_value of them, and at
  // most half as many composites.
  //  - pieces_ and waiting_ hold pieces in play alone: max_pieces_per_value
  //    a value. (waiting_ is filled from pieces_ by classify(), and not
  //    added to until it is cleared.)
  //  - walking_ and jobs_ take composites of waiting_ in one round (both
  //    are emptied at its end): half of that a value.
  static constexpr std::size_t max_pieces = hard_values * max_pieces_per_value;
  static constexpr std::size_t max_composites = hard_values * (max_pieces_per_value / 2);

  using Jobs = CurveQueue<max_composites>;
  using Job = typename Jobs::Job;
  friend Jobs;
  static constexpr std::uint32_t none = Jobs::none;

  // Whether Family has wider lanes for composites that take many curves.
  static constexpr bool escalates = Family::escalate_after != never_escalate;

  // How far the trial before any curve goes for n (plan.hpp).
  static std::uint32_t early_trial(u64 n) {
    return early_trial_bound(n, Family::template plan_table<ModulusClass::below_2_50>);
  }

  void candidate(const Piece& p) { out_[p.slot] = std::min(out_[p.slot], p.n); }

  // Both parts go back to (2); a prime of the smaller found again in the
  // larger leaves it at once: n = p^2 q split into p and p q, or into p q
  // and p, gives p and q, which need no curves (they would be sized for the
  // bit length of p q). A division, not a gcd: most splits are of
  // products of two primes.
  void split(const Piece& p, u64 f, bool small = false) {
    u64 less = f, more = p.n / f;
    if (less > more) std::swap(less, more);
    while (more % less == 0) more /= less;
    pieces_.push_back({less, p.slot, small});
    if (more != 1) pieces_.push_back({more, p.slot, small});
  }

  // For a composite whose primes are likely all small: a factor by a
  // bounded Pollard-Brent, 0 when the walks ran out of steps.
  static u64 split_small(u64 n) { return pollard_brent_within(Montgomery64(n), small_rho_steps); }

  // (2): sorts the pieces into primes, roots and those to test, which go
  // to waiting_ by class, each class's in the reverse order of pieces_.
  void classify() {
    std::array<std::size_t, modulus_classes + 1> start{};
    for (std::size_t i = pieces_.size(); i-- > 0;) {
      Piece& p = pieces_[i];
      // The splitting methods can cycle on squares.
      while (p.n >= u64{trial_bound} * trial_bound) {
        const u64 root = isqrt(p.n);
        if (root * root != p.n) break;
        p.n = root;
      }
      if (p.n < u64{trial_bound} * trial_bound) {
        candidate(p);
        p.n = 0;  // settled
        continue;
      }
      ++start[static_cast<std::size_t>(modulus_class(p.n)) + 1];
    }
    for (std::size_t c = 0; c < modulus_classes; ++c) start[c + 1] += start[c];
    class_start_ = start;
    waiting_.resize_for_overwrite(start[modulus_classes]);
    for (std::size_t i = pieces_.size(); i-- > 0;) {
      const Piece& p = pieces_[i];
      if (p.n != 0) waiting_[start[static_cast<std::size_t>(modulus_class(p.n))]++] = p;
    }
    pieces_.clear();
  }

  // (3) for one modulus class.
  template <ModulusClass c>
  void test() {
    using A = PrimeLanes<Family, c>;
    constexpr std::size_t width = A::width;
    const std::span<Piece> waiting = waiting_.span(class_start_[static_cast<std::size_t>(c)],
                                                   class_start_[static_cast<std::size_t>(c) + 1]);
    for (std::size_t start = 0; start < waiting.size(); start += width) {
      const std::size_t count = std::min(width, waiting.size() - start);
      // Lanes past the last piece repeat the first; their answers are unused.
      std::array<u64, width> n{};
      for (std::size_t i = 0; i < width; ++i) n[i] = waiting[start + (i < count ? i : 0)].n;
      const unsigned prime = baillie_psw(A(n.data()), n.data());
      for (std::size_t i = 0; i < count; ++i) {
        const Piece& p = waiting[start + i];
        if ((prime >> i) & 1) {
          candidate(p);
          continue;
        }
        // Every curve of a cube finds its one prime in the whole value,
        // which splits nothing: its root takes its place. Squares are
        // taken in (2), before the test; cubes only once the test has
        // found a composite, which spares the primes the root.
        if (const u64 root = icbrt(p.n); root * root * root == p.n) {
          pieces_.push_back({root, p.slot, p.small});
          continue;
        }
        if (p.small) {
          if (const u64 f = split_small(p.n); f != 0) {
            split(p, f, true);
            continue;
          }
        }
        if (const std::uint32_t bound = early_trial(p.n); bound > trial_bound) {
          if (const u64 d = further_trial_divide(p.n, trial_bound, bound); d != 0) {
            candidate({d, p.slot});
            continue;
          }
        }
        if (p.n < rho_below) {
          if constexpr (Family::rho_in_lanes)
            walking_.push_back(p);
          else
            split(p, pollard_brent(Montgomery64(p.n)));
        } else {
          jobs_.add(p, c);
        }
      }
    }
  }

  // (3), below rho_below in batches: Pollard's rho, a walk per lane; a lane
  // whose composite splits takes the next at once.
  void walks() {
    if constexpr (Family::rho_in_lanes) {
      static_assert(rho_below <= u64{1} << 50, "the walks run in the class below 2^50");
      using A = CurveLanes<Family, ModulusClass::below_2_50>;
      using Value = typename A::Value;
      constexpr std::size_t width = A::width;
      if (walking_.empty()) return;
      std::size_t next = 0;
      std::array<Piece, width> lane{};
      std::array<bool, width> live{};
      RhoWalks<A> w;
      for (;;) {
        std::array<bool, width> fresh{};
        std::size_t any = width;
        for (std::size_t i = 0; i < width; ++i) {
          if (!live[i] && next < walking_.size()) {
            lane[i] = walking_[next++];
            live[i] = true;
            fresh[i] = true;
          }
          if (live[i]) any = i;
        }
        if (any == width) break;
        std::array<u64, width> n{}, start{}, one{}, product{};
        // Free lanes walk a copy of a live lane's composite, unused.
        for (std::size_t i = 0; i < width; ++i) {
          n[i] = live[i] ? lane[i].n : lane[any].n;
          start[i] = 2;
        }
        const A a(n.data());
        A::store(start.data(), a.to(A::load(start.data())));
        const Value c = a.one();
        A::store(one.data(), c);
        for (std::size_t i = 0; i < width; ++i) {
          if (live[i] && !fresh[i]) continue;
          w.x[i] = w.y[i] = start[i];
          w.q[i] = one[i];
          w.steps[i] = 0;
        }
        rho_block(a, w, c, rho_lane_block, product);
        for (std::size_t i = 0; i < width; ++i) {
          if (!live[i]) continue;
          u64 f = gcd(product[i], n[i]);
          if (f == 1) continue;
          // The walk closed on every prime of n at once: the one-value
          // search backtracks, or changes c, and always ends.
          if (f == n[i]) f = pollard_brent(Montgomery64(n[i]));
          split(lane[i], f);
          live[i] = false;
        }
      }
      walking_.clear();
    }
  }

  // (4) for one modulus class and plan: on the family's curve lanes, and
  // for a family that has wider ones, there for the composites that have
  // taken escalate_after curves of the plan without a split.
  // The queues are tested here, where it is cheap: a call to run() sets up
  // its large frame even to find nothing to do, and the one-value engine
  // makes it for every class and plan.
  template <ModulusClass c>
  void curves(std::size_t plan_index) {
    const EcmPlan& plan = ecm_plans<Family::template plan_table<c>>()[plan_index];
    if (jobs_.waiting(c, plan_index, false))
      jobs_.template run<CurveLanes<Family, c>, c, false>(plan_index, plan,
                                                          Family::escalate_after, *this);
    if constexpr (escalates)
      if (jobs_.waiting(c, plan_index, true))
        jobs_.template run<WideCurveLanes<Family, c>, c, true>(plan_index, plan,
                                                               Family::escalate_after, *this);
  }

  // A curve's gcd f for a job: a proper factor splits it. f = n means the
  // curve found every prime at once, which hints that they are all small:
  // what that leads to, trial division past trial_bound and a bounded walk,
  // is whole_gcd_step()'s (plan.hpp), the walk once a job.
  void take(Job& job, u64 f, std::size_t plan_index) {
    const Piece& p = job.piece;
    if (f != 1 && f != p.n) {
      job.done = true;
      split(p, f);
      return;
    }
    if (f != p.n || job.whole == whole_gcd_checked) return;
    const WholeGcdStep step =
        whole_gcd_step(p.n, plan_index, ++job.whole,
                       Family::template plan_table<ModulusClass::below_2_50>);
    if (step.trial_below > step.trial_from) {
      if (const u64 d =
              further_trial_divide(p.n, step.trial_from, step.trial_below, step.to_cube_root);
          d != 0) {
        job.done = true;
        candidate({d, p.slot});
        return;
      }
    }
    if (!step.walk) return;
    job.whole = whole_gcd_checked;
    if (const u64 g = split_small(p.n); g != 0) {
      job.done = true;
      split(p, g, true);
    }
  }

  // After max_curves curves: Pollard-Brent, which always ends.
  void give_up(Job& job) { split(job.piece, pollard_brent(Montgomery64(job.piece.n))); }

  // Job::whole once the small primes were looked for.
  static constexpr std::uint8_t whole_gcd_checked = 0xff;

  std::span<u64> out_;
  BoundedVector<Piece, max_pieces> pieces_;
  // The pieces to test, by class: class c's in [class_start_[c],
  // class_start_[c + 1]).
  BoundedVector<Piece, max_pieces> waiting_;
  std::array<std::size_t, modulus_classes + 1> class_start_;
  BoundedVector<Piece, max_composites> walking_;  // composites for Pollard's rho in lanes
  Jobs jobs_;
};

namespace detail {
// Out of line, so that its engine is on the stack only when it runs.
template <LaneFamily Family>
[[gnu::noinline]] void run_small_batch(std::span<const u64> values, std::span<u64> out) {
  using Small = Engine<Family, small_batch_hard_values>;
  static_assert(sizeof(Small) <= 25 * 1024, "the most a batch keeps on its caller's stack");
  Small().run(values, out);
}
}  // namespace detail

// least_prime_factors() (nt/smallest_factor.hpp) on the lanes of Family, in
// one chunk after another (in chunks of large_batch_hard_values, in a buffer
// of the library's, or of small_batch_hard_values on the stack; plan.hpp);
// allocates nothing.
template <LaneFamily Family>
void run_batch(std::span<const u64> values, std::span<u64> out) {
  using Large = Engine<Family, large_batch_hard_values>;
  static_assert(sizeof(Large) <= engine_buffer_size && alignof(Large) <= engine_buffer_align);
  // Trivially destructible: the buffer is simply taken back.
  static_assert(std::is_trivially_destructible_v<Large>);
  if (values.size() > small_batch_hard_values) {
    if (const EngineBuffer buffer; buffer.get() != nullptr) {
      (new (buffer.get()) Large)->run(values, out);
      return;
    }
  }
  detail::run_small_batch<Family>(values, out);
}

FACTORS_LEVEL_END
}  // namespace factors
