#include "board/history.h"

#include <gtest/gtest.h>

namespace kibbo {
namespace {

constexpr int32_t Version = 6;
constexpr int32_t Stages = 2;  // stages 0..2

HistoryData Sample() {
    HistoryData h;
    h.DataVersion = Version;
    h.LastStage = 2;
    h.EffectSwitch = 1;
    h.Stages.resize(Stages + 1);
    h.Stages[1].BestSteps = 37;
    h.Stages[1].BestScore = 1450;
    h.Stages[1].MoveRecord[0] = 0xFF;
    h.Stages[1].MoveRecord[1] = 3;
    h.Stages[1].MoveRecord[2] = 0xAA;
    for (int32_t i = 0; i < HighScoreCount; ++i) h.HighScores[size_t(i)] = 10000 - 700 * i;
    return h;
}

// Offsets of the layout for three stages.
constexpr size_t BestOffset(int32_t stage) { return 12 + 8 * size_t(stage); }
constexpr size_t HighScoreOffset(int32_t i) { return 12 + 8 * (Stages + 1) + 4 * size_t(i); }
constexpr size_t MoveRecordOffset(int32_t stage) { return 52 + 8 * (Stages + 1) + 2000 * size_t(stage); }

TEST(History, RoundTripInTheStoredLayout) {
    const HistoryData h = Sample();
    const std::vector<uint8_t> bytes = SerializeHistory(h);
    ASSERT_EQ(int64_t(bytes.size()), HistoryFileSize(Stages));
    EXPECT_EQ(bytes.size(), 56u + 2008u * 3u);
    EXPECT_EQ(bytes[4], 2);                      // LastStage
    EXPECT_EQ(bytes[BestOffset(1)], 37);         // best steps of stage 1
    EXPECT_EQ(bytes[HighScoreOffset(0)], 0x10);  // 10000 = 0x2710
    EXPECT_EQ(bytes[HighScoreOffset(0) + 1], 0x27);
    EXPECT_EQ(bytes[MoveRecordOffset(1) + 1], 3);

    const HistoryReadResult r = ParseHistory(bytes, Version, Stages);
    ASSERT_EQ(r.Status, HistoryStatus::Accepted);
    EXPECT_TRUE(r.EffectOn);
    EXPECT_EQ(r.Data.LastStage, 2);
    EXPECT_EQ(r.Data.Stages[1].BestScore, 1450);
    EXPECT_EQ(r.Data.Stages[1].MoveRecord, h.Stages[1].MoveRecord);
    EXPECT_EQ(r.Data.HighScores[9], 10000 - 700 * 9);
}

TEST(History, WhatTheCheckValueCovers) {
    const std::vector<uint8_t> good = SerializeHistory(Sample());
    struct Case {
        const char* what;
        size_t offset;
        HistoryStatus expected;
    } cases[] = {
        {"move record", MoveRecordOffset(1) + 1, HistoryStatus::Accepted},
        {"move record end", MoveRecordOffset(2) + 1999, HistoryStatus::Accepted},
        {"version", 0, HistoryStatus::VersionMismatch},
        {"version high byte", 3, HistoryStatus::VersionMismatch},
        {"last stage", 4, HistoryStatus::Damaged},
        {"effect switch", 8, HistoryStatus::Damaged},
        {"best steps low byte", BestOffset(1), HistoryStatus::Damaged},
        {"best score low byte", BestOffset(1) + 4, HistoryStatus::Damaged},
        {"check value", good.size() - 1, HistoryStatus::Damaged},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        bytes[c.offset] ^= 0x01;
        EXPECT_EQ(ParseHistory(bytes, Version, Stages).Status, c.expected) << c.what;
    }
    // Every byte of every high score is covered, whichever bit flips.
    for (int32_t i = 0; i < HighScoreCount; ++i)
        for (size_t b = 0; b < 4; ++b)
            for (uint8_t bit : {uint8_t(0x01), uint8_t(0x80)}) {
                std::vector<uint8_t> bytes = good;
                bytes[HighScoreOffset(i) + b] ^= bit;
                EXPECT_EQ(ParseHistory(bytes, Version, Stages).Status, HistoryStatus::Damaged) << i << " " << b;
            }
}

TEST(History, BestRecordsCountOnlyThroughTheirMasks) {
    // Best steps count through the bits of W0, best scores through those of W1: a change above
    // the low byte goes unnoticed.
    HistoryData h = Sample();
    const uint32_t before = HistoryCheckValue(h);
    h.Stages[1].BestSteps += 256;
    h.Stages[1].BestScore += 0x10000;
    EXPECT_EQ(HistoryCheckValue(h), before);
    h.Stages[1].BestSteps ^= HistoryCheck.W[0];
    EXPECT_NE(HistoryCheckValue(h), before);
}

TEST(History, EffectSwitchIsOnOnlyForOne) {
    for (int32_t value : {0, 1, 7, -1}) {
        HistoryData h = Sample();
        h.EffectSwitch = value;
        const HistoryReadResult r = ParseHistory(SerializeHistory(h), Version, Stages);
        ASSERT_EQ(r.Status, HistoryStatus::Accepted) << value;
        EXPECT_EQ(r.EffectOn, value == 1) << value;
    }
}

TEST(History, ShortAndForeignFiles) {
    const std::vector<uint8_t> good = SerializeHistory(Sample());
    // Cut anywhere, even keeping the version: refused as damaged.
    for (size_t length : {size_t(0), size_t(3), size_t(4), size_t(100), good.size() - 4, good.size() - 1}) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + ptrdiff_t(length));
        EXPECT_EQ(ParseHistory(cut, Version, Stages).Status, HistoryStatus::Damaged) << length;
    }
    // The content gained a stage under the same version: the old file is too short.
    EXPECT_EQ(ParseHistory(good, Version, Stages + 1).Status, HistoryStatus::Damaged);
    // Another version is reported before anything else, with the file's version.
    const HistoryReadResult other = ParseHistory(good, Version + 1, Stages);
    EXPECT_EQ(other.Status, HistoryStatus::VersionMismatch);
    EXPECT_EQ(other.FileVersion, Version);
}

TEST(History, Messages) {
    EXPECT_EQ(VersionMismatchMessage(3, 6),
              "セーブデータのバージョンが違います。\rHDのデータは Version 3 用で、\rプログラムは Version 6 です。\r"
              "HIST.DAT を削除してから、もう一度始めてください。");
}

TEST(History, RecordOfAClear) {
    BoardState s;
    for (int32_t i = 1; i < MoveLogSize; ++i) s.MoveLog[size_t(i)] = uint8_t(i % 4);
    StageRecord record;
    record.MoveRecord.fill(0x55);
    s.Steps = 2500;
    s.StageScore = 900;
    RecordClear(record, s);
    EXPECT_EQ(record.MoveRecord[0], 0xFF);
    EXPECT_EQ(record.MoveRecord[1998], 1998 % 4);
    EXPECT_EQ(record.MoveRecord[1999], 0xAA);
    EXPECT_EQ(record.BestSteps, 2500);

    // A shorter clear writes its own record; the bytes after its end marker stay.
    s.Steps = 3;
    s.StageScore = 900;
    RecordClear(record, s);
    EXPECT_EQ(record.MoveRecord[4], 0xAA);
    EXPECT_EQ(record.MoveRecord[5], 5 % 4);
    EXPECT_EQ(record.BestSteps, 3);  // equal score, fewer steps

    struct Case {
        int32_t bestSteps, bestScore, steps, score, expectSteps, expectScore;
    } cases[] = {
        {0, 0, 40, 0, 0, 0},          // a first clear with 0 points sets no best steps
        {50, 500, 60, 600, 60, 600},  // a higher score always wins
        {50, 500, 40, 500, 40, 500},  // equal score: fewer steps win
        {50, 500, 60, 500, 50, 500},  // equal score: more steps leave it
        {50, 500, 10, 400, 50, 500},  // a lower score never wins
    };
    for (const Case& c : cases) {
        StageRecord r;
        r.BestSteps = c.bestSteps;
        r.BestScore = c.bestScore;
        BoardState t;
        t.Steps = c.steps;
        t.StageScore = c.score;
        RecordClear(r, t);
        EXPECT_EQ(r.BestSteps, c.expectSteps) << c.steps << "/" << c.score;
        EXPECT_EQ(r.BestScore, c.expectScore) << c.steps << "/" << c.score;
    }
}

}  // namespace
}  // namespace kibbo
