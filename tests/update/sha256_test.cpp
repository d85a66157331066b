/*
 * Feeds Sha256 no input, then "abc" in three pieces, one of them empty, and compares both digests
 * with fixed hex strings.
 */
#include "update/sha256.hpp"

#include <gtest/gtest.h>

namespace kr::update {
namespace {

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  Sha256 empty;
  EXPECT_EQ(empty.hex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  Sha256 pieces;
  pieces.update("a");
  pieces.update("");
  pieces.update("bc");
  EXPECT_EQ(pieces.hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace kr::update
