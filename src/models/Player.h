#pragma once
// A player: every figure in one key-value record (so the whole player can travel to other
// devices), with the bookkeeping of the game in its accessors.
#include "models/IPlayer.h"
#include "zelvane/zvElement.h"

class Player : public zvElement, public IPlayer {
    ZV_CLASS(Player, zvElement)
public:
    void onCreate();

#define ZV_GET_I(g, S, k) int32_t g() const override { return geti(k); }
#define ZV_SET_I(g, S, k) void set##S(double v) override { puti(k, v); }
#define ZV_SET_I_PLAIN(g, S, k) void set##S(double v) { puti(k, v); }
#define ZV_GET_U(g, S, k) uint32_t g() const override { return getu(k); }
#define ZV_SET_U(g, S, k) void set##S(double v) override { putu(k, v); }
#define ZV_GET_T(g, S, k) std::string g() const override { return gett(k); }
#define ZV_SET_T(g, S, k) void set##S(const std::string& v) override { playerBlob.set(k, zv::Value(v)); }
#define ZV_SET_T_PLAIN(g, S, k) void set##S(const std::string& v) { playerBlob.set(k, zv::Value(v)); }
#define ZV_GET_F(g, S, k) bool g() const override { return getf(k); }
#define ZV_SET_F(g, S, k) void set##S(bool v) override { playerBlob.set(k, zv::Value(v)); }
#define ZV_SET_F_PLAIN(g, S, k) void set##S(bool v) { playerBlob.set(k, zv::Value(v)); }
#define ZV_DEBT(g, S, k, p) int32_t g() const override { return geti(k); } void set##S(double v) override { scaleDebt(k, p, v); }
    ZV_PLAYER_INT_RW(ZV_GET_I) ZV_PLAYER_INT_RW(ZV_SET_I)
    ZV_PLAYER_INT_R(ZV_GET_I) ZV_PLAYER_INT_R(ZV_SET_I_PLAIN)
    ZV_PLAYER_UINT_RW(ZV_GET_U) ZV_PLAYER_UINT_RW(ZV_SET_U)
    ZV_PLAYER_TEXT_RW(ZV_GET_T) ZV_PLAYER_TEXT_RW(ZV_SET_T)
    ZV_PLAYER_TEXT_R(ZV_GET_T) ZV_PLAYER_TEXT_R(ZV_SET_T_PLAIN)
    ZV_PLAYER_FLAG_RW(ZV_GET_F) ZV_PLAYER_FLAG_RW(ZV_SET_F)
    ZV_PLAYER_FLAG_R(ZV_GET_F) ZV_PLAYER_FLAG_R(ZV_SET_F_PLAIN)
    ZV_PLAYER_SCALED_DEBT(ZV_DEBT)
#undef ZV_GET_I
#undef ZV_SET_I
#undef ZV_SET_I_PLAIN
#undef ZV_GET_U
#undef ZV_SET_U
#undef ZV_GET_T
#undef ZV_SET_T
#undef ZV_SET_T_PLAIN
#undef ZV_GET_F
#undef ZV_SET_F
#undef ZV_SET_F_PLAIN
#undef ZV_DEBT

    zv::List cardQueue() const override { return cardQueue_; }
    zv::List lastCardQueue() const override { return lastCardQueue_; }
    bool inQueue() const override { return inQueue_; }
    void setInQueue(bool v) override { inQueue_ = v; }
    bool isTakingTurn() const override { return isTakingTurn_; }
    void setIsTakingTurn(bool v) override { isTakingTurn_ = v; }
    bool isFirstTurn() const override { return isFirstTurn_; }
    void setIsFirstTurn(bool v) override { isFirstTurn_ = v; }

    bool isAIPlayer() const override { return false; }
    bool isLocalPlayer() const override { return false; }

    int32_t charityCount() const override { return geti("charityCount"); }
    /// Ignored once six or more charity turns are stored.
    void setCharityCount(double v) override;
    int32_t bankruptCount() const override { return geti("bankruptCount"); }
    /// A count below 0 (left or lost) takes the player's dream marker off the board.
    void setBankruptCount(double v) override;
    int32_t creditCardLiability() const override { return geti("creditCardLiability"); }
    void setCreditCardLiability(double v) override;
    int32_t boatLiability() const override { return geti("boatLiability"); }
    void setBoatLiability(double v) override;
    uint32_t loan() const override { return getu("loan"); }
    void setLoan(double v) override;
    int32_t dreamId() const override { return geti("dreamId"); }
    /// Also sets `dream` from the dreams list and registers the player with the board. An index
    /// outside the list is logged and dropped.
    void setDreamId(double v) override;
    /// Unwritten (or not a number) reads 0.
    double cash() const override;
    /// A write that is not a number is logged and dropped.
    void setCash(double v) override;
    int32_t passiveIncome() override;
    void setPassiveIncome(double v) override { puti("passiveIncome", v); }
    int32_t totalExpenses() const override;
    void setTotalExpenses(double v) override { puti("totalExpenses", v); }

    zv::List realestate() const override { return playerBlob.get("realestate").asList(); }
    zv::List stocks() const override { return playerBlob.get("stocks").asList(); }
    zv::List investments() const override { return playerBlob.get("investments").asList(); }
    zv::Record blob() const override { return playerBlob; }
    /// Copies every key of `r` over the record; no write side effect runs.
    void setBlob(const zv::Record& r) override;

    int32_t payoffCost(const std::string& kind) const override;
    void payOff(const std::string& kind) override;
    /// Repays up to the loan; an amount above the cash, or below 0, is refused.
    void payBack(int32_t amount) override;
    void clearDebts() override;
    void SetupPlayer(const std::string& name, const zv::Record& career) override;
    void AddFinancialAsset(zvObject* asset) override;
    int32_t StockAmount(const std::string& key) const override;

    /// The total of the expense lines, as every kind that computes it reads it.
    int32_t computedTotalExpenses() const;

    zv::Record playerBlob;

protected:
    /// Whether this kind computes the figure from its assets (else it keeps what was written).
    virtual bool computesPassiveIncome() const { return true; }
    virtual bool computesTotalExpenses() const { return true; }

    int32_t geti(std::string_view k) const { return playerBlob.get(k).toInt(); }
    uint32_t getu(std::string_view k) const { return playerBlob.get(k).toUInt(); }
    bool getf(std::string_view k) const { return playerBlob.get(k).toBool(); }
    std::string gett(std::string_view k) const {
        const zv::Value v = playerBlob.get(k);
        return v.isText() ? v.text() : std::string();
    }
    void puti(std::string_view k, double v) { playerBlob.set(k, zv::Value(zv::realToInt32(v))); }
    void putu(std::string_view k, double v) { playerBlob.set(k, zv::Value(zv::realToUInt32(v))); }
    void scaleDebt(std::string_view liability, std::string_view payment, double v);

private:
    zv::List cardQueue_;
    zv::List lastCardQueue_;
    bool inQueue_ = false;
    bool isTakingTurn_ = false;
    bool isFirstTurn_ = false;
    // The last sum of the expenses and the state of the record it was worked out from.
    mutable uint64_t expensesStamp_ = 0;
    mutable int32_t expenses_ = 0;
    // The last passive income and what it was worked out from: the record in its state (which
    // names the asset lists it holds), each list in its state, and the assets' figures.
    struct PassiveSum {
        zv::Record blob = nullptr;
        uint64_t blobStamp = 0;
        zv::List lists[3] = {nullptr, nullptr, nullptr};
        uint64_t listStamps[3] = {0, 0, 0};
        uint64_t assets = 0;
        bool fastTrack = false;
        int32_t value = 0;
    };
    PassiveSum passive_;
    bool passiveStands();
};

