#!/usr/bin/env python3
"""Writes a realistic dealer base folder for tarvek: the translation file
data/Kontenrahmen_uebersetzt.csv and one balance file per calendar year,
data/GuV_Bilanz_Salden_<year>.csv, for the months a run on the given date
exports (plus the year before them, which feeds the opening balances).

Usage: generate.py --size S|M|L|group|tiny --date YYYY-MM-DD --out BASEDIR [--seed N]
       generate.py ... --customers N [--link] --out ROOT

The size "group" is a dealer group: three makes with 10 to 25 sites each,
about 50,000 dealer accounts with many cost centres, sales channels and cost
carriers, about 66,000 translation rows (about 300 accounts without one), and
3 M balance rows in 7 files (each year split by accounts over several files).

With --customers, ROOT becomes a batch root as a dealer group has it: N
customer folders ROOT/quillor/Kunden/kunde_001 ... kunde_N, the i-th
generated with the seed N + i - 1. With --link as well, only the first is
generated and the others hold hard links to its files: a root of many large
customers then costs the disk of one.

The same size, date and seed always give the same bytes. Only the standard
library is used, so the Debian python3 runs it as it is.
"""

import argparse
import datetime
import itertools
import os
import random
import re
import sys
import time

# Per size: number of dealer accounts, chance that an account is booked in a
# given month, and mean balance rows per booked account and month (a dealer's
# export often splits one account's month over several rows).
SIZES = {
    "tiny": (32, 0.5, 1.0),
    "S": (360, 0.85, 1.75),
    "M": (1500, 0.9, 6.3),
    "L": (4000, 0.9, 23.5),
    "group": (54000, 0.9, 1.8),
}
# Sizes of a dealer group: sites per make, and balance files per year (oldest
# year first; the accounts of a year are split over its files).
GROUP_SITES = {"01": 25, "02": 15, "03": 10}
GROUP_FILES_PER_YEAR = [3, 2, 2]

MAKE_CODES = {"01": "1844", "02": "2210", "03": "3310", "05": "0000123"}  # 05 is a foreign make

# (make, site) -> site code; "07_Lager" marks a site of no interest.
SITE_CODES = {
    ("01", "01"): "12",
    ("01", "02"): "34",
    ("01", "03"): "07_Lager",
    ("02", "01"): "12",
    ("02", "02"): "34",
    ("05", "01"): "12",
}
COMBOS = list(SITE_CODES)
MAIN = ("01", "01")
# The dealer books this make and site in its own short chart ("2-8000-11").
SHORT_CHART = ("02", "02")

SALES_COMBOS = [c for c in COMBOS if c != ("01", "03")]
LAGER = [("01", "01"), ("01", "02"), ("01", "03")]

CARRY_FORWARD = "01-01-0861-00-00-00"

# Base accounts of the chart:
# (account, description, amount pool, cost centres, sales channels,
#  cost carriers, statistics twin, make/site combinations, essential)
# The first option of each segment is the account's usual one. The twin is
# None (no quantities), "STK" (an SKR51 account with "_STK") or a class-9
# account that counts the units or hours.
CHART = [
    ("0100", "Konzessionen und Lizenzen", "bal", ["00"], ["00"], ["00"], None, [MAIN], False),
    ("0410", "Betriebs- und Geschäftsausstattung", "bal", ["00", "10"], ["00"], ["00", "07"], None, COMBOS, False),
    ("0480", "Geringwertige Wirtschaftsgüter", "bal", ["00"], ["00"], ["00"], None, COMBOS, False),
    ("0861", "Gewinn- und Verlustvortrag", "bal", ["00"], ["00"], ["00"], None, [MAIN], True),
    ("0870", "Festkapital", "bal", ["00"], ["00"], ["00"], None, [MAIN], False),
    ("1000", "Kasse", "bal", ["00"], ["00"], ["00", "01"], None, COMBOS, False),
    ("1200", "Bank Girokonto", "bal", ["00"], ["00"], ["07", "00"], None, COMBOS, True),
    ("1210", "Bank Festgeld", "bal", ["00"], ["00"], ["00"], None, [MAIN, ("02", "01")], False),
    ("1400", "Forderungen aus Lieferungen und Leistungen", "bal", ["00", "10", "20"], ["00"], ["00"], None, COMBOS, True),
    ("1576", "Abziehbare Vorsteuer 19 %", "bal", ["00"], ["00"], ["00"], None, COMBOS, False),
    ("1600", "Verbindlichkeiten aus Lieferungen und Leistungen", "bal", ["00"], ["00"], ["00", "01"], None, COMBOS, True),
    ("1776", "Umsatzsteuer 19 %", "bal", ["00"], ["00"], ["00"], None, COMBOS, False),
    ("3100", "Bestand Neufahrzeuge", "stock", ["10", "11"], ["00"], ["00", "01"], None, COMBOS, True),
    ("3200", "Bestand Gebrauchtfahrzeuge", "stock", ["20", "21"], ["00"], ["00", "50"], None, COMBOS, True),
    ("3300", "Bestand Ersatzteile", "stock", ["30"], ["00"], ["00", "60"], None, COMBOS, False),
    ("3400", "Bestand Zubehör", "stock", ["30"], ["00"], ["00"], None, LAGER, False),
    ("4100", "Löhne Werkstatt", "cost", ["41", "40", "44"], ["01"], ["70", "01"], None, SALES_COMBOS, True),
    ("4110", "Gehälter Verkauf", "cost", ["11", "21", "31"], ["01"], ["00", "01"], None, SALES_COMBOS, False),
    ("4130", "Gesetzliche soziale Aufwendungen", "cost", ["11", "21", "31", "41"], ["01"], ["00"], None, SALES_COMBOS, False),
    ("4210", "Miete und Pacht", "cost", ["00", "11", "41"], ["01"], ["00"], None, COMBOS, False),
    ("4240", "Gas, Strom, Wasser", "cost", ["00", "41"], ["01"], ["00"], None, COMBOS, False),
    ("4510", "Kfz-Steuer Vorführwagen", "cost", ["14", "11"], ["01"], ["01", "00"], None, SALES_COMBOS, True),
    ("4530", "Laufende Kfz-Betriebskosten", "cost", ["14", "21", "41"], ["01"], ["00", "01"], None, SALES_COMBOS, False),
    ("4600", "Werbekosten", "cost", ["11", "21", "31", "41"], ["01", "02"], ["01", "50", "60", "70"], None, SALES_COMBOS, False),
    ("4830", "Abschreibungen auf Sachanlagen", "cost", ["00", "14"], ["01"], ["00"], None, COMBOS, False),
    ("4920", "Telefon und Porto", "cost", ["00", "11", "41"], ["01"], ["00"], None, COMBOS, False),
    ("4930", "Bürobedarf", "cost", ["00", "11", "21", "31", "41"], ["01"], ["00", "01"], None, COMBOS, True),
    ("4970", "Nebenkosten des Geldverkehrs", "cost", ["00"], ["01"], ["00"], None, SALES_COMBOS, False),
    ("5000", "Einstandswert Neufahrzeuge", "cogs_car", ["11", "12"], ["01", "02"], ["01", "00"], None, SALES_COMBOS, False),
    ("5005", "Einstandswert Gebrauchtfahrzeuge", "cogs_car", ["33", "21", "1"], ["01", "02"], ["01", "50"], None, SALES_COMBOS, True),
    ("5007", "Fremdleistungen Werkstatt", "cost", ["42", "45", "4"], ["01"], ["01", "70"], None, SALES_COMBOS, True),
    ("5100", "Wareneinsatz Teile", "cogs_parts", ["30", "31"], ["01", "02"], ["01", "60"], None, SALES_COMBOS, True),
    ("5400", "Wareneinsatz Zubehör", "cogs_parts", ["30", "32"], ["01"], ["01", "60"], None, SALES_COMBOS, False),
    ("7010", "Erlöse Vorführwagen", "car", ["05", "14"], ["01"], ["01", "00"], "STK", SALES_COMBOS, True),
    ("8000", "Erlöse Neuwagen", "car", ["11", "A1", "05", "1"], ["01", "02", "03"], ["00", "01", "02"], "STK", SALES_COMBOS, True),
    ("8100", "Erlöse Gebrauchtwagen", "car", ["21", "05", "20"], ["01", "02"], ["01", "50"], "9130", SALES_COMBOS, True),
    ("8200", "Erlöse Neuwagen Großabnehmer", "car", ["12", "14"], ["02", "03"], ["55", "01", ""], "STK", SALES_COMBOS, False),
    ("8300", "Erlöse Teile", "parts", ["31", "05", "30"], ["01", "02"], ["01", "60"], None, SALES_COMBOS, True),
    ("8400", "Erlöse Werkstattlohn", "service", ["41", "40"], ["01"], ["70", "01"], "9143", SALES_COMBOS, False),
    ("8420", "Erlöse Garantie und Kulanz", "service", ["42", "05", "40"], ["01"], ["01", "70"], "9144", SALES_COMBOS, True),
    ("8500", "Erlöse Mietwagen", "parts", ["05", "51"], ["01"], ["01", "00"], None, SALES_COMBOS, True),
    ("8700", "Sonstige Erlöse", "parts", ["00", "11"], ["01"], ["00"], None, SALES_COMBOS, False),
    ("9010", "Anzahl produktive Mitarbeiter", "stat", ["41", "40"], ["00"], ["00"], None, SALES_COMBOS, True),
    ("9020", "Anzahl Verkäufer", "stat", ["11", "21"], ["00"], ["00"], None, SALES_COMBOS, False),
]

TWIN_DESCRIPTIONS = {
    "STK": "Stück",
    "9130": "Stück Gebrauchtwagen",
    "9143": "Stunden Werkstatt produktiv",
    "9144": "Stunden Garantie und Kulanz",
}

# Posting texts of the one balance file that carries an extra column.
POSTING_TEXTS = [
    "Rechnungsausgang", "Rechnungseingang", "Umbuchung", "Gebühren Bank",
    "Lohnabrechnung", "Abschlussbuchung", "Storno", "Gutschrift Kunde",
    "Überweisung", "Zahlungseingang", "Inventurdifferenz", "Rückstellung Prämie",
]

POOL_SIZE = 16384
STK_PATTERN = re.compile(r"-(\d\d\d+)-")
HEADER_BALANCE = ["Konto_Nr_Händler", "Bookkeep Period", "Debit Amount", "Credit Amount",
                  "Debit Quantity", "Credit Quantity"]
HEADER_TRANSLATION = ["Konto_Nr_Händler", "Konto_Nr_SKR51", "Marke", "Marke_HBV", "Standort",
                      "Standort_HBV", "Beschreibung"]


def money(cents):
    """Cents as the dealer export writes them: "1234,56", "-1000,00", "0,00"."""
    sign = "-" if cents < 0 else ""
    cents = abs(cents)
    return "%s%d,%02d" % (sign, cents // 100, cents % 100)


def lognormal_cents(rng, euros, sigma=0.8):
    return max(1, int(rng.lognormvariate(0.0, sigma) * euros * 100))


def make_pool(rng, kind):
    """Ready-made value fields "debit;credit;dq;cq" for one kind of account.
    Rows draw from the pool: formatting every amount anew would make the
    large sizes several times slower without making them more realistic."""
    pool = []
    for _ in range(POOL_SIZE):
        r = rng.random()
        debit, credit, dq, cq = 0, 0, 0, 0
        if r < 0.03:
            pass  # an all-zero row, as exports carry them for untouched accounts
        elif kind in ("bal", "stock", "open"):
            euros = {"bal": 3000, "stock": 20000, "open": 60000}[kind]
            if r < 0.45:
                debit = lognormal_cents(rng, euros)
            elif r < 0.85:
                credit = -lognormal_cents(rng, euros)
            else:
                debit = lognormal_cents(rng, euros)
                credit = -lognormal_cents(rng, euros)
        elif kind in ("cost", "cogs_car", "cogs_parts"):
            euros = {"cost": 600, "cogs_car": 22000, "cogs_parts": 400}[kind]
            debit = lognormal_cents(rng, euros)
            if r > 0.9:
                credit = -lognormal_cents(rng, euros / 5)
        elif kind == "car":
            if r < 0.93:
                credit = -lognormal_cents(rng, 25000, 0.4)
                dq = 1
            else:  # a cancelled sale comes back with a negative unit
                debit = lognormal_cents(rng, 25000, 0.4)
                cq = -1
        elif kind == "parts":
            credit = -lognormal_cents(rng, 400)
            if r > 0.9:
                debit = lognormal_cents(rng, 80)
        elif kind == "service":
            credit = -lognormal_cents(rng, 600)
            dq = 1 + int(rng.random() * 8)
            if r > 0.95:
                cq = -1
        elif kind == "stat":
            debit = 100 * (1 + int(rng.random() * 12))
        else:
            raise ValueError(kind)
        pool.append("%s;%s;%d;%d" % (money(debit), money(credit), dq, cq))
    return pool


class Account:
    __slots__ = ("make", "site", "acct", "cc", "ch", "ct", "descr", "pool", "twin",
                 "text", "activity", "translated", "essential")

    def skr51(self, acct=None):
        return "-".join((self.make, self.site, acct or self.acct, self.cc, self.ch, self.ct))


class Sites:
    """The makes and sites of a dealer: the site code of every combination,
    all combinations, those that sell, and those that keep a store."""

    def __init__(self, codes, sales, lager):
        self.codes, self.combos, self.sales, self.lager = codes, list(codes), sales, lager

    def remap(self, combos):
        """The combinations of a chart entry in this layout."""
        if combos is COMBOS:
            return self.combos
        if combos is SALES_COMBOS:
            return self.sales
        if combos is LAGER:
            return self.lager
        return [c for c in combos if c in self.codes]


DEALER_SITES = Sites(SITE_CODES, SALES_COMBOS, LAGER)


def group_sites():
    """A dealer group: every make with its sites; the third site of each
    make is a store of no interest to the benchmark."""
    codes = {}
    for make, count in GROUP_SITES.items():
        for site in range(1, count + 1):
            codes[(make, "%02d" % site)] = "07_Lager" if site == 3 else "%d" % (10 + site)
    sales = [c for c in codes if codes[c] != "07_Lager"]
    lager = [c for c in codes if c[0] == "01" and c[1] in ("01", "02", "03")]
    return Sites(codes, sales, lager)


def build_universe(rng, sites):
    """Every account the dealer could have, in the order they are taken:
    the essential accounts of the main make and site, then the usual account of
    every base account across makes and sites (round robin, so that even a tiny
    folder has every make and site), then the rarer segment variants."""
    essentials, defaults, variants = [], {c: [] for c in sites.combos}, []
    for (acct, descr, pool, ccs, chs, cts, twin, combos, essential) in CHART:
        combos = sites.remap(combos)
        if pool not in ("bal", "stock", "stat"):
            # Profit and loss accounts are kept per sales channel and cost
            # carrier too, which is what makes a large dealer's chart large.
            chs = chs + [c for c in ("01", "02", "03", "04") if c not in chs]
            cts = cts + [c for c in ("00", "01", "02", "50", "60", "70") if c not in cts]
        for combo in combos:
            options = list(itertools.product(ccs, chs, cts))
            for i, (cc, ch, ct) in enumerate(options):
                a = Account()
                a.make, a.site = combo
                a.acct, a.cc, a.ch, a.ct = acct, cc, ch, ct
                a.descr, a.pool, a.twin = descr, pool, twin
                a.translated = True
                a.essential = essential
                if i == 0 and combo == MAIN and essential:
                    essentials.append(a)
                elif i == 0:
                    # Sales first, so that even a tiny folder books sales
                    # under every make and site.
                    sales = pool in ("car", "parts", "service")
                    defaults[combo].append(((not essential, not sales), rng.random(), a))
                else:
                    variants.append((rng.random(), a))
    ordered = list(essentials)
    lists = []
    for combo in sites.combos:
        lst = sorted(defaults[combo], key=lambda t: (t[0], t[1]))
        lists.append([a for (_, _, a) in lst])
    for group in itertools.zip_longest(*lists):
        ordered.extend(a for a in group if a is not None)
    variants.sort(key=lambda t: t[0])
    ordered.extend(a for (_, a) in variants)
    return ordered


def choose_accounts(rng, count, sites):
    universe = build_universe(rng, sites)
    chosen = []
    used = set()
    for a in universe:
        if len(chosen) >= count:
            break
        text = a.skr51()
        if (a.make, a.site) == SHORT_CHART:
            short = "%d-%s-%s" % (int(a.site), a.acct, a.cc)
            if short not in used:
                text = short
        if text in used:
            continue
        used.add(text)
        a.text = text
        a.activity = 0.3 + 1.4 * rng.random()
        chosen.append(a)
    if len(chosen) < count:
        sys.exit("generate.py: the chart has only %d accounts" % len(chosen))

    # Accounts the translation file does not know yet: a newly opened one,
    # a sales account of the other site (its unit twin is unknown too), and a
    # few more in the larger sizes.
    for (make, site, acct, cc, ch, ct, descr, pool) in [
            ("01", "01", "4999", "11", "01", "00", "Neues Konto", "cost"),
            ("01", "02", "8990", "11", "01", "01", "Erlöse Sonderaktion", "car")]:
        a = Account()
        a.make, a.site, a.acct, a.cc, a.ch, a.ct = make, site, acct, cc, ch, ct
        a.descr, a.pool, a.twin, a.translated = descr, pool, None, False
        a.essential = False
        a.text = a.skr51()
        a.activity = 0.5
        chosen.append(a)
    candidates = [a for a in chosen if a.translated and not a.essential]
    share = 166 if count >= 10000 else 300
    for a in rng.sample(candidates, min(len(candidates), count // share)):
        a.translated = False
    chosen.sort(key=lambda a: a.text.encode("latin-1"))
    return chosen


def translation_rows(rng, accounts, sites):
    rows = []
    for a in accounts:
        if not a.translated:
            continue
        make_code = MAKE_CODES[a.make]
        site_code = sites.codes[(a.make, a.site)]
        rows.append([a.text, a.skr51(), a.make, make_code, a.site, site_code, a.descr])
        if a.twin is not None:
            twin_text = STK_PATTERN.sub(r"-\1_STK-", a.text)
            if a.twin == "STK":
                skr = a.skr51(a.acct + "_STK")
                descr = "%s %s" % (TWIN_DESCRIPTIONS["STK"], a.descr)
            else:
                skr = a.skr51(a.twin)
                descr = TWIN_DESCRIPTIONS[a.twin]
            rows.append([twin_text, skr, a.make, make_code, a.site, site_code, descr])

    # Costs shared by two sites of a make: the account has a second
    # translation to the other site.
    shared = [r for r in rows if r[0].count("-") == 5 and r[2] in ("01", "02")
              and r[4] in ("01", "02") and r[1].split("-")[2].startswith("4")]
    extra = []
    for r in rng.sample(shared, min(len(shared), max(2, len(rows) // 400))):
        other = "02" if r[4] == "01" else "01"
        segs = r[1].split("-")
        segs[1] = other
        extra.append([r[0], "-".join(segs), r[2], r[3], other,
                      sites.codes[(r[2], other)], r[6] + " (anteilig)"])
    rows.extend(extra)
    rows.sort(key=lambda r: r[0].encode("latin-1"))

    # Exports from the dealer's system repeat a few rows: some whole rows,
    # and one row again under an older description.
    picks = rng.sample(range(len(rows)), min(len(rows), max(3, len(rows) // 500)))
    picks.sort(reverse=True)
    for n, i in enumerate(picks):
        copies = 2 if n == 0 else 1
        for _ in range(copies):
            rows.insert(i + 1, list(rows[i]))
    j = rng.randrange(len(rows))
    renamed = list(rows[j])
    renamed[6] = renamed[6] + " (alt)"
    rows.insert(j + 1, renamed)
    return rows


def years_and_months(date):
    """The calendar years of the balance files and, per year, its months.
    A run on `date` exports the twelve months before the current one; the
    year before the first of them supplies the opening balances."""
    first = date.year * 12 + (date.month - 1) - 12
    last = first + 11
    first_year, last_year = first // 12, last // 12
    years = list(range(first_year - 1, last_year + 1))
    months = {}
    for y in years:
        top = 12
        if y == date.year:
            top = date.month  # the current month is booked already, in part
        months[y] = list(range(1, top + 1))
    return years, months


def write_lines(path, header, line_iter):
    """Writes header and lines with CR LF in Latin-1, in large blocks."""
    count = 0
    with open(path, "wb", buffering=1 << 22) as f:
        f.write((";".join(header) + "\r\n").encode("latin-1"))
        block = []
        for chunk in line_iter:
            block.extend(chunk)
            if len(block) >= 200000:
                f.write(("\r\n".join(block) + "\r\n").encode("latin-1"))
                count += len(block)
                block = []
        if block:
            f.write(("\r\n".join(block) + "\r\n").encode("latin-1"))
            count += len(block)
    return count


def balance_lines(rng, accounts, year, months, opening, closing, density, mean, pools):
    """Rows of one balance file, account by account, periods in order."""
    choices = rng.choices
    rand = rng.random
    for a in accounts:
        pre = a.text + ";"
        pool = pools[a.pool]
        balance_account = a.acct[0] in "013"
        out = []
        if opening and balance_account:
            if a.text == CARRY_FORWARD or rand() < 0.9:
                out.append(pre + "%d00;" % year + choices(pools["open"])[0])
        chance = density * min(1.0, 0.5 + a.activity)
        spread = 2.0 * (mean - 1.0) * a.activity + 1.0
        for m in months:
            if a.text == CARRY_FORWARD:
                break  # the carry-forward account is booked only at the year change
            if rand() >= chance:
                continue
            n = 1 + int(rand() * spread)
            per = "%d%02d;" % (year, m)
            out.extend([pre + per + t for t in choices(pool, k=n)])
        if closing and (balance_account and rand() < 0.3 or rand() < 0.05):
            out.append(pre + "%d13;" % year + choices(pool)[0])
        yield out


def generate(size, date, out, seed):
    count, density, mean = SIZES[size]
    rng = random.Random(seed)
    sites = group_sites() if size == "group" else DEALER_SITES
    accounts = choose_accounts(rng, count, sites)
    data = os.path.join(out, "data")
    os.makedirs(data, exist_ok=True)
    stats = []

    rows = translation_rows(rng, accounts, sites)
    path = os.path.join(data, "Kontenrahmen_uebersetzt.csv")
    n = write_lines(path, HEADER_TRANSLATION, [[";".join(r) for r in rows]])
    stats.append((path, n))

    kinds = ["bal", "stock", "open", "cost", "cogs_car", "cogs_parts", "car", "parts",
             "service", "stat"]
    pools = {k: make_pool(rng, k) for k in kinds}
    years, months = years_and_months(date)
    for i, year in enumerate(years):
        # Years 1 and 3 open with explicit opening rows (the year before was
        # closed); year 2 has none, so its successor derives them. Every year
        # but the last has a closing period 13.
        opening = i % 2 == 0
        closing = i < len(years) - 1
        header = list(HEADER_BALANCE)
        file_pools = pools
        if i == 0:
            header.append("Buchungstext")
            file_pools = {k: [t + ";" + rng.choice(POSTING_TEXTS) for t in p]
                          for k, p in pools.items()}
        parts = GROUP_FILES_PER_YEAR[i] if size == "group" else 1
        for part in range(parts):
            share = accounts[part * len(accounts) // parts:(part + 1) * len(accounts) // parts]
            name = "GuV_Bilanz_Salden_%d.csv" % year
            if parts > 1:
                name = "GuV_Bilanz_Salden_%d_%d.csv" % (year, part + 1)
            path = os.path.join(data, name)
            lines = balance_lines(rng, share, year, months[year], opening, closing,
                                  density, mean, file_pools if part == 0 else pools)
            stats.append((path, write_lines(path, header if part == 0 else HEADER_BALANCE, lines)))
    return stats


def main():
    parser = argparse.ArgumentParser(description="Writes a dealer base folder for tarvek.")
    parser.add_argument("--size", required=True, choices=sorted(SIZES))
    parser.add_argument("--date", required=True, help="run date YYYY-MM-DD")
    parser.add_argument("--out", required=True, help="base folder to write")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--customers", type=int, default=0,
                        help="write a batch root with this many customer folders")
    parser.add_argument("--link", action="store_true",
                        help="with --customers: the other customers hard-link the first one's files")
    args = parser.parse_args()
    if args.customers < 0 or (args.link and args.customers == 0):
        parser.error("--customers needs a positive count, and --link needs --customers")
    date = datetime.date.fromisoformat(args.date)
    if args.customers == 0:
        report(args.size, lambda: generate(args.size, date, args.out, args.seed))
        return
    kunden = os.path.join(args.out, "quillor", "Kunden")
    first = None
    for i in range(args.customers):
        base = os.path.join(kunden, "kunde_%03d" % (i + 1))
        if args.link and first is not None:
            link_data(first, base)
            continue
        report(args.size, lambda: generate(args.size, date, base, args.seed + i))
        first = base
    print("%d customer folders below %s" % (args.customers, kunden))


def link_data(source, base):
    """The data folder of `base` as hard links to the files of `source`."""
    src = os.path.join(source, "data")
    dst = os.path.join(base, "data")
    os.makedirs(dst, exist_ok=True)
    for name in sorted(os.listdir(src)):
        os.link(os.path.join(src, name), os.path.join(dst, name))


def report(size, run):
    start = time.monotonic()
    stats = run()
    total_bytes = sum(os.path.getsize(p) for p, _ in stats)
    balance_rows = sum(n for p, n in stats[1:])
    for p, n in stats:
        print("%-60s %9d rows %12d bytes" % (p, n, os.path.getsize(p)))
    print("size %s: %d translation rows, %d balance rows, %d bytes, %.1f s"
          % (size, stats[0][1], balance_rows, total_bytes, time.monotonic() - start))


if __name__ == "__main__":
    main()
