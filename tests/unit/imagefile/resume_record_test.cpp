// The hash of the scene's files that resume records and band files carry.
#include "imagefile/resume_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace zorvex {
namespace {

class Files_Hash : public ::testing::Test {
   protected:
    void SetUp() override { directory = std::filesystem::temp_directory_path() / "zorvex_files_hash_test"; }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::string write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(directory);
        const std::string path = (directory / name).string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fputs(text.c_str(), file);
        std::fclose(file);
        return path;
    }

    std::filesystem::path directory;
};

TEST_F(Files_Hash, IsFnv1aOfTheFilesInTurnAndAddsInParts)
{
    // The published FNV-1a (64 bits) of "a", and of nothing.
    EXPECT_EQ(hash_of_files({write("a.zorv", "a")}), 0xaf63dc4c8601ec8cu);
    EXPECT_EQ(hash_of_files({}), EMPTY_FILES_HASH);

    const std::string scene = write("scene.zorv", "sphere { <0,0,0>, 1 }\n");
    const std::string include = write("include.inc", "#declare A = 1\n");
    const std::string missing = (directory / "missing.inc").string();
    const std::uint64_t whole = hash_of_files({scene, include, missing});
    // The scene file first (the driver hashes it while the parse runs), then the rest.
    EXPECT_EQ(hash_of_files({include, missing}, hash_of_files({scene})), whole);
    // A file that cannot be read counts as its name; the order counts.
    const std::string name_as_text = write("name.txt", missing);
    EXPECT_EQ(hash_of_files({scene, include, name_as_text}), whole);
    EXPECT_NE(hash_of_files({include, scene, missing}), whole);
}

}  // namespace
}  // namespace zorvex
