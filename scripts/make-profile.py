#!/usr/bin/env python3
"""Writes a player profile with buildings already built, to look at them.

    scripts/make-profile.py DIR [--home N] [--hut N] [--processor N] [--shop N] [--coins N]
                                [--stats N] [--away MINUTES]

DIR is a data folder for the game (its --data-dir). The game is run once,
headless, to write a fresh "main.save" there if there is none; then the
levels of the home, the first minion building, the juice processor and the
shop (those two only when asked), the coin balance and the level of every
stat's upgrade (when asked) are set in it, and the tutorial is marked done (a
profile with buildings is past it). With --away, the game was last left that
many minutes ago, so the next start offers what the minions brought meanwhile.
Afterwards: ./play --data-dir DIR
"""
import argparse
import json
import os
import subprocess
import sys
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GAME = os.path.join(ROOT, "build", "release", "app", "bramblewick", "bramblewick")
BUILDINGS = "c3f1b2a0-8110-4d5e-9a10-000000000110"  # profile/components/Buildings.json
ECONOMY = "edad63f8-ee0e-4564-b5b8-f8cf485a0573"    # profile/components/Economy.json
GOLD = "c21afab3-81ce-43da-949b-4b8fe9443645"       # economy/Gold.json
TUTORIAL = "c3f1b2a0-8111-4d5e-9a10-000000000111"   # profile/components/Tutorial.json
UPGRADES = "a60af356-ed35-4e1d-904d-e79d845a7da2"   # profile/components/Upgrades.json
AWAY = "0a7e5b3c-4d21-4f6a-9c8e-2b1d7f3e5a90"       # profile/components/AwayEarnings.json


def component(states, guid):
    for state in states:
        if state["id"]["_guid"] == guid:
            return state
    sys.exit(f"make-profile: the save has no component {guid}")


def edit(state, change):
    record = json.loads(state["payload"]["_items"][0])
    change(record)
    state["payload"]["_items"][0] = json.dumps(record, separators=(",", ":"))


def set_level(building_state, level):
    building_state["payload"]["_items"][0] = json.dumps({"level": level})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir")
    parser.add_argument("--home", type=int, default=1)
    parser.add_argument("--hut", type=int, default=1)
    parser.add_argument("--processor", type=int)
    parser.add_argument("--shop", type=int)
    parser.add_argument("--coins", type=int)
    parser.add_argument("--stats", type=int, help="every stat's upgrade level")
    parser.add_argument("--away", type=float, metavar="MINUTES")
    args = parser.parse_args()
    # The game would set a level past the last back to it and keep the save
    # aside as partly unreadable: refuse it here instead.
    for option, asset in (("home", "Home"), ("hut", "MinionHut"),
                          ("processor", "JuiceProcessor"), ("shop", "Shop")):
        level = getattr(args, option)
        path = os.path.join("buildings", asset + ".json")
        with open(os.path.join(ROOT, "assets", path)) as f:
            last = len(json.load(f)["fields"]["_levelsData"]) - 1
        if level is not None and not 0 <= level <= last:
            parser.error(f"--{option} {level}: the levels of {path} go from 0 to {last}")
    save = os.path.join(args.dir, "main.save")
    if not os.path.exists(save):
        if not os.path.exists(GAME):
            sys.exit("make-profile: build the game first (./play builds it)")
        subprocess.run([GAME, "--headless", "--fast", "--frames", "120", "--data-dir", args.dir],
                       check=True, stdout=subprocess.DEVNULL)
    with open(save) as f:
        profile = json.load(f)
    user = json.loads(profile["payload"]["_items"][0])
    states = user["componentStates"]

    def buildings(record):
        set_level(record["HomeState"], args.home)
        set_level(record["MinionBuildingsStates"][0], args.hut)
        if args.processor is not None:
            set_level(record["JuiceProcessorState"], args.processor)
        if args.shop is not None:
            set_level(record["ShopState"], args.shop)
    edit(component(states, BUILDINGS), buildings)
    edit(component(states, TUTORIAL), lambda record: record.update(isStarted=True, isFinished=True))
    if args.coins is not None:
        def coins(record):
            for account in record["accountState"]["accountStates"]:
                if account["currencyId"]["_guid"] == GOLD:
                    account["amount"] = args.coins
        edit(component(states, ECONOMY), coins)
    if args.stats is not None:
        def stats(record):
            for ladder in record["levels"]:
                ladder["level"] = args.stats
        edit(component(states, UPGRADES), stats)
    if args.away is not None:
        edit(component(states, AWAY),
             lambda record: record.update(LeftAt=time.time() - 60.0 * args.away))
    profile["payload"]["_items"][0] = json.dumps(user, separators=(",", ":"))
    with open(save, "w") as f:
        json.dump(profile, f)
    print(f"{save}: home level {args.home}, minion hut level {args.hut}")


if __name__ == "__main__":
    main()
