// ztime-bench-held: New York's rule set packed into its held block and
// unpacked from it, expanded and kept, beside a copy of the whole record
// (how a zone is copied today); and the type lookup over each block beside
// the record's, on instants drawn over the range, half of them within a day
// of a transition.
//
//   ztime-bench-held [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "posix/posix_state.h"
#include "zone/held_rules.h"
#include "zone/local_reading.h"
#include "zone/zone_rules.h"

namespace {

constexpr char NEW_YORK_FILE[] = "/usr/share/zoneinfo/America/New_York";
// Must be a power of two, since INPUT_MASK wraps a running index with a single AND: index 4097 &
// 4095 is 1.
constexpr std::size_t INPUT_COUNT = 4096;
constexpr std::size_t INPUT_MASK = INPUT_COUNT - 1;

// Filled once by set_up and only read afterwards; scratch is the target that copy_record and
// unpack overwrite.
auto new_york = std::make_unique<ztime::zone_rules>();
auto scratch = std::make_unique<ztime::zone_rules>();
// Indexed by int(held_form), so the two forms must have the values 0 and 1. The 32-bit elements
// give each block the alignment of a word.
std::vector<std::uint32_t> blocks[2];
std::vector<ztime::time_t> instants;

// Has to succeed before a benchmark runs: the rows take the rules, the block sizes and the
// instants from what it fills in.
bool set_up() {
    std::FILE* file = std::fopen(NEW_YORK_FILE, "rb");
    if (file == nullptr) return false;
    // Bounds the file: fread stops at 16384 bytes, and a longer image would reach the loader cut
    // short.
    unsigned char image[16384];
    const std::size_t length = std::fread(image, 1, sizeof image, file);
    std::fclose(file);
    if (ztime::load_zone_image(image, length, new_york.get(), 1).reason !=
        ztime::zone_reason::loaded) {
        return false;
    }
    for (ztime::held_form form : {ztime::held_form::expanded, ztime::held_form::kept}) {
        std::vector<std::uint32_t>& block = blocks[int(form)];
        // Bytes to words. This relies on held_block_size giving a multiple of 4; a remainder would
        // be lost and the capacity passed to pack_rules too small.
        block.resize(ztime::held_block_size(*new_york, form) / 4);
        ztime::pack_rules(*new_york, form, block.data(), 4 * block.size());
    }
    std::mt19937 random(20070311);
    for (std::size_t i = 0; i < INPUT_COUNT; ++i) {
        ztime::time_t instant = ztime::time_t(random());
        // Even places get an instant near a transition and odd ones keep the plain draw, so the
        // two kinds alternate. The modulo needs a rule set with at least one transition.
        if (i % 2 == 0) {
            const int k = int(random() % unsigned(new_york->transition_count));
            // A draw of 0 gives the instant a day before the transition, 86400 the transition
            // itself and 172799 one second less than a day after it.
            instant = new_york->transition_times[k] - 86400 + ztime::time_t(random() % 172800);
        }
        instants.push_back(instant);
    }
    return true;
}

// Views the words packed by set_up as the block's header. The reference holds as long as the
// vector isn't resized.
const ztime::held_rules& block_of(ztime::held_form form) {
    return *reinterpret_cast<const ztime::held_rules*>(blocks[int(form)].data());
}

void copy_record(benchmark::State& state) {
    for (auto _ : state) {
        // Copies the full size of the record, however few of its transitions are in use.
        std::memcpy(scratch.get(), new_york.get(), sizeof *new_york);
        benchmark::ClobberMemory();
    }
}

void pack(benchmark::State& state, ztime::held_form form) {
    // Packs into storage of its own, so the blocks that the lookup and unpack rows read stay as
    // set_up made them.
    std::vector<std::uint32_t> storage(blocks[int(form)].size());
    for (auto _ : state) {
        ztime::pack_result result =
            ztime::pack_rules(*new_york, form, storage.data(), 4 * storage.size());
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(4 * storage.size());
}

void unpack(benchmark::State& state, ztime::held_form form) {
    const ztime::held_rules& block = block_of(form);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ztime::unpack_rules(block, scratch.get()));
        benchmark::ClobberMemory();
    }
}

void lookup_record(benchmark::State& state) {
    std::size_t i = 0;
    int sum = 0;
    // No lookup waits for the result of the one before, so the processor may overlap them: the
    // time is nearer to throughput than to the latency of one lookup. The sum is handed to
    // DoNotOptimize after the loop, which keeps the calls alive without a store in each iteration.
    for (auto _ : state) sum += ztime::type_index_at(*new_york, instants[i++ & INPUT_MASK]);
    benchmark::DoNotOptimize(sum);
}

void lookup_block(benchmark::State& state, ztime::held_form form) {
    const ztime::held_rules& block = block_of(form);
    std::size_t i = 0;
    int sum = 0;
    // The same loop over the same instants as lookup_record, so the difference between the rows is
    // that of the two lookups.
    for (auto _ : state) sum += ztime::held_type_index_at(block, instants[i++ & INPUT_MASK]);
    benchmark::DoNotOptimize(sum);
}

}  // namespace

int main(int argc, char** argv) {
    if (!set_up()) {
        std::fprintf(stderr, "ztime-bench-held: cannot read %s\n", NEW_YORK_FILE);
        return 1;
    }
    using ztime::held_form;
    benchmark::RegisterBenchmark("copy the record", copy_record);
    // Arguments after the function are passed on to it behind the state, so one function serves
    // both forms.
    benchmark::RegisterBenchmark("pack_rules expanded", pack, held_form::expanded);
    benchmark::RegisterBenchmark("pack_rules kept", pack, held_form::kept);
    benchmark::RegisterBenchmark("unpack_rules expanded", unpack, held_form::expanded);
    benchmark::RegisterBenchmark("unpack_rules kept", unpack, held_form::kept);
    benchmark::RegisterBenchmark("type_index_at record", lookup_record);
    benchmark::RegisterBenchmark("held_type_index_at expanded", lookup_block, held_form::expanded);
    benchmark::RegisterBenchmark("held_type_index_at kept", lookup_block, held_form::kept);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
