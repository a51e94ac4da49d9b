// Money under contention: many requests at once, each on its own connection.
#include <atomic>
#include <thread>

#include "tests/server/server_harness.h"

namespace servertest {
namespace {

class ConcurrencyTest : public ServerTest {};
SERVER_TEST_SUITE(ConcurrencyTest);

constexpr int kParallel = 50;

// Runs fn(i) for i in [0, n) on n threads released together.
template <class Fn>
void together(int n, Fn fn) {
  // Threads spin on this flag until the last one has been created; without it the early ones could
  // finish before the late ones start, and nothing would contend.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i) {
    // The index is captured by value because the loop goes on changing it. The references to go
    // and fn stay valid since every thread is joined before the function returns.
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      fn(i);
    });
  }
  go = true;
  for (auto& t : threads) t.join();
}

TEST_P(ConcurrencyTest, ParallelPurchasesSpendExactlyWhatTheBalanceAllows) {
  Account a = client_->newAccount();
  for (int i = 0; i < kParallel; ++i) {
    // Creates fifty different outfits, ids 1000 to 1049, at 100 coins each, so no purchase can be
    // refused as a duplicate.
    ASSERT_EQ(admin({"add-outfit", std::to_string(1000 + i), "3", std::to_string(20 + i), "100"}).status, 0);
  }
  ASSERT_EQ(admin({"grant-coins", std::to_string(a.userId), "1234"}).status, 0);
  std::atomic<int> bought{0}, refused{0}, failed{0};
  together(kParallel, [&](int i) {
    ShopClient c(server_->port());
    auto r = c.call("BuyOkigae", {{"IdPass", a.onePass}, {"Id", std::to_string(1000 + i)}});
    // Running out of coins is not an error: the reply has error number 0 but lacks useCoin, so the
    // two outcomes are told apart by that field.
    if (errorNo(r) != 0) {
      ++failed;
    } else if (r.contains("useCoin")) {
      ++bought;
    } else {
      ++refused;
    }
  });
  EXPECT_EQ(failed, 0);
  // 1234 coins pay for twelve outfits at 100, which leaves 34. A lost update would show up as more
  // purchases or a different balance.
  EXPECT_EQ(bought, 12);
  EXPECT_EQ(refused, kParallel - 12);
  auto d = client_->call("GetData", {{"IdPass", a.onePass}});
  EXPECT_EQ(d["coin"], 34);
  EXPECT_EQ(d["KigaeNum"], 12);
}

TEST_P(ConcurrencyTest, ParallelPurchasesOfOneOutfitChargeOnce) {
  Account a = client_->newAccount();
  ASSERT_EQ(admin({"grant-coins", std::to_string(a.userId), "1000"}).status, 0);
  std::atomic<int> charged{0};
  together(kParallel, [&](int) {
    ShopClient c(server_->port());
    auto r = c.call("BuyOkigae", {{"IdPass", a.onePass}, {"Id", "304"}});
    // Buying an outfit already owned also succeeds, only without a charge. One charge of 300 takes
    // the balance from 1000 to 700.
    EXPECT_EQ(errorNo(r), 0);
    if (r.value("useCoin", 0) > 0) ++charged;
  });
  EXPECT_EQ(charged, 1);
  EXPECT_EQ(client_->call("GetData", {{"IdPass", a.onePass}})["coin"], 700);
}

TEST_P(ConcurrencyTest, TenUseCodeRedeemedByFiftyAccountsAtOnceSucceedsTenTimes) {
  // The code pays 25 coins and can be used ten times, so forty of the fifty accounts must get
  // error 600.
  ASSERT_EQ(admin({"add-code", "TENUSES", "25", "10"}).status, 0);
  std::vector<Account> accounts;
  for (int i = 0; i < kParallel; ++i) accounts.push_back(client_->newAccount());
  std::atomic<int> ok{0}, spent{0}, other{0};
  together(kParallel, [&](int i) {
    ShopClient c(server_->port());
    auto r = c.call("Code", {{"IdPass", accounts[i].onePass}, {"Code", "TENUSES"}});
    if (errorNo(r) == 600) {
      ++spent;
    } else if (errorNo(r) == 0 && r["getCoin"] == 25) {
      ++ok;
    } else {
      ++other;
    }
  });
  EXPECT_EQ(ok, 10);
  EXPECT_EQ(spent, kParallel - 10);
  EXPECT_EQ(other, 0);
  // The stored counter and the redemption rows must agree with the replies: no uses left and
  // exactly ten rows.
  EXPECT_EQ(db_->column("SELECT uses_left FROM codes WHERE code = 'TENUSES'"),
            std::vector<std::string>{"0"});
  EXPECT_EQ(db_->column("SELECT count(*) FROM redemptions WHERE code = 'TENUSES'"),
            std::vector<std::string>{"10"});
}

TEST_P(ConcurrencyTest, OneAccountRedeemingAtOnceIsPaidOnce) {
  Account a = client_->newAccount();
  std::atomic<int> paid{0};
  together(20, [&](int) {
    ShopClient c(server_->port());
    auto r = c.call("Code", {{"IdPass", a.onePass}, {"Code", "WRDBH2TR8K0917ZP"}});
    EXPECT_EQ(errorNo(r), 0);
    // Adds up the coins instead of counting replies, so a second payment would raise the total
    // above 800. Later attempts still return error number 0 but pay nothing.
    if (r.value("getCoin", 0) > 0) paid += r["getCoin"].get<int>();
  });
  EXPECT_EQ(paid, 800);
  EXPECT_EQ(client_->call("GetData", {{"IdPass", a.onePass}})["coin"], 800);
}

}  // namespace
}  // namespace servertest
