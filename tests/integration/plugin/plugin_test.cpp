// Plugins that carry ztime, opened with dlopen as a Python interpreter or a
// database opens its extensions: they load whatever else they hold, convert
// on any thread, and one that uses zone values only carries no
// thread-local at all.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct plugin_row {
    const char* name;
    const char* path;
};

// The plugins this build made (tests/integration/plugin/CMakeLists.txt).
const plugin_row plugins[] = {ZTIME_PLUGINS};

using run_function = int (*)(char*, int);

struct module_facts {
    const char* path;
    bool found;
    bool has_tls;
    bool static_tls;  // DF_STATIC_TLS: the object asked for the static room
};

int look_at_module(dl_phdr_info* info, std::size_t, void* data) {
    auto* facts = static_cast<module_facts*>(data);
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, facts->path) == nullptr) {
        return 0;
    }
    facts->found = true;
    for (int k = 0; k < info->dlpi_phnum; ++k) {
        const ElfW(Phdr)& header = info->dlpi_phdr[k];
        if (header.p_type == PT_TLS) facts->has_tls = true;
        if (header.p_type != PT_DYNAMIC) continue;
        auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
        for (; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_STATIC_TLS) != 0) {
                facts->static_tls = true;
            }
        }
    }
    return 1;
}

module_facts facts_of(const char* path) {
    module_facts facts{path, false, false, false};
    dl_iterate_phdr(look_at_module, &facts);
    return facts;
}

const char EXPECTED_LINE[] = "CET 23:13; 2023-11-15 07:13 JST; p";

TEST(Plugin, LoadsWithItsLargeThreadLocalAndConvertsOnEveryThread) {
    for (const plugin_row& row : plugins) {
        SCOPED_TRACE(row.name);
        void* handle = dlopen(row.path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto run = reinterpret_cast<run_function>(dlsym(handle, "plugin_run"));
        ASSERT_NE(run, nullptr) << dlerror();
        auto setup = reinterpret_cast<void (*)()>(dlsym(handle, "plugin_setup"));
        ASSERT_NE(setup, nullptr) << dlerror();
        setup();
        module_facts facts = facts_of(row.path);
        ASSERT_TRUE(facts.found);
        EXPECT_TRUE(facts.has_tls);
        EXPECT_FALSE(facts.static_tls);

        char text[128] = {};
        ASSERT_EQ(run(text, sizeof text), 0);
        EXPECT_STREQ(text, EXPECTED_LINE);
        // Threads that start after the load take their thread-locals from
        // the object's dynamic block.
        std::vector<std::string> lines(4);
        std::vector<std::thread> threads;
        for (std::string& line : lines) {
            threads.emplace_back([&line, run] {
                char own[128] = {};
                if (run(own, sizeof own) == 0) line = own;
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (const std::string& line : lines) EXPECT_EQ(line, EXPECTED_LINE);
    }
}

TEST(Plugin, ZoneValuesAloneCarryNoThreadLocal) {
    void* handle = dlopen(ZTIME_ZONE_VALUES_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto hour = reinterpret_cast<int (*)(unsigned)>(dlsym(handle, "plugin_hour"));
    ASSERT_NE(hour, nullptr) << dlerror();
    EXPECT_EQ(hour(1700000000), 23);
    module_facts facts = facts_of(ZTIME_ZONE_VALUES_PLUGIN);
    ASSERT_TRUE(facts.found);
    EXPECT_FALSE(facts.has_tls);
}

}  // namespace
