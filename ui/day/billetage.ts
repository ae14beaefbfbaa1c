/** The keys of the drawer count, as the closing record names them. */
export type BilletageKey =
  | '10000'
  | '5000'
  | '2000'
  | '1000'
  | '500'
  | 'coin_500'
  | 'coin_250'
  | 'coin_200'
  | 'coin_100'
  | 'coin_50'
  | 'coin_25';

/** One note or coin of the drawer count. */
export interface Denomination {
  readonly key: BilletageKey;
  readonly label: string;
  readonly value: number;
}

/** One count per denomination, whole and 0 or more. */
export type Billetage = Record<BilletageKey, number>;

/**
 * The notes and coins, highest value first, the 500 note before the 500
 * coin: the screen's order and the order the balancing fills them in. A
 * function, so that a lazily loaded screen never reads it half initialised.
 */
export function denominations(): readonly Denomination[] {
  return [
    { key: '10000', label: '10 000 FCFA', value: 10000 },
    { key: '5000', label: '5 000 FCFA', value: 5000 },
    { key: '2000', label: '2 000 FCFA', value: 2000 },
    { key: '1000', label: '1 000 FCFA', value: 1000 },
    { key: '500', label: '500 FCFA (Billet)', value: 500 },
    { key: 'coin_500', label: '500 FCFA (Pièce)', value: 500 },
    { key: 'coin_250', label: '250 FCFA (Pièce)', value: 250 },
    { key: 'coin_200', label: '200 FCFA (Pièce)', value: 200 },
    { key: 'coin_100', label: '100 FCFA (Pièce)', value: 100 },
    { key: 'coin_50', label: '50 FCFA (Pièce)', value: 50 },
    { key: 'coin_25', label: '25 FCFA (Pièce)', value: 25 },
  ];
}

export function emptyBilletage(): Billetage {
  const counts = {} as Record<BilletageKey, number>;
  for (const d of denominations()) counts[d.key] = 0;
  return counts;
}

/**
 * A typed count as a whole number: a blank field, text or a negative number
 * is 0; "3.7" counts 3 notes (no one holds part of a note).
 */
export function countOf(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(String(value ?? '').trim() || NaN);
  if (!Number.isFinite(n) || n <= 0) return 0;
  return Math.trunc(n);
}

/** The counts a stored closing holds; a denomination it lacks counts 0. */
export function storedBilletage(stored: unknown): Billetage {
  const counts = emptyBilletage();
  if (stored === null || typeof stored !== 'object') return counts;
  const source = stored as Record<string, unknown>;
  for (const d of denominations()) {
    if (d.key in source) counts[d.key] = countOf(source[d.key]);
  }
  return counts;
}

/** The counted cash: the sum of count × value. */
export function countedTotal(counts: Billetage): number {
  let total = 0;
  for (const d of denominations()) total += countOf(counts[d.key]) * d.value;
  return total;
}

/**
 * The counts that make up `expected`, taking as many of each denomination
 * as fit from the highest down. What is left under 25 F has no coin and
 * stays uncounted; nothing to pay out leaves every count at 0.
 */
export function balancedBilletage(expected: number): { counts: Billetage; uncounted: number } {
  const counts = emptyBilletage();
  if (!Number.isFinite(expected) || expected <= 0) return { counts, uncounted: 0 };
  let rest = Math.floor(expected);
  for (const d of denominations()) {
    const n = Math.floor(rest / d.value);
    counts[d.key] = n;
    rest -= n * d.value;
  }
  return { counts, uncounted: rest };
}

/** The cash flows of a day, as the session status reports them. */
export interface CashFlows {
  readonly fond_de_caisse?: unknown;
  readonly encaissements_especes?: unknown;
  readonly recouvrements_especes?: unknown;
  readonly decaissements_especes?: unknown;
}

/** A figure of an answer as a number; missing or unreadable counts 0. */
export function figure(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

/**
 * The cash the drawer should hold: the float (as typed on screen) plus cash
 * sales and cash installments, less cash paid out. Without any cash flows
 * the status says nothing of the day, and the screen expects 0.
 */
export function expectedCash(float: unknown, flows: CashFlows | null | undefined): number {
  if (!flows) return 0;
  return (
    figure(float) +
    figure(flows.encaissements_especes) +
    figure(flows.recouvrements_especes) -
    figure(flows.decaissements_especes)
  );
}

export type DiscrepancyKind = 'equal' | 'excess' | 'shortage';

/** How the screen reads a discrepancy (counted − expected). */
export interface DiscrepancyReading {
  readonly kind: DiscrepancyKind;
  readonly title: string;
  readonly detail: string;
}

export function discrepancyReading(ecart: number): DiscrepancyReading {
  if (ecart === 0)
    return {
      kind: 'equal',
      title: 'Caisse Équilibrée',
      detail: 'Comptage rigoureusement exact',
    };
  if (ecart > 0)
    return {
      kind: 'excess',
      title: 'Excédent de Caisse',
      detail: 'Espèces physiques supérieures au solde attendu',
    };
  return {
    kind: 'shortage',
    title: 'Manquant / Déficit de Caisse',
    detail: 'Espèces physiques inférieures au solde attendu',
  };
}

/** A signed amount as the screens print it: "+" above 0, "-" below. */
export function signed(amount: number, format: (n: number) => string): string {
  return amount > 0 ? `+${format(amount)}` : format(amount);
}

/** The body of POST /caisse/cloturer. */
export interface ClosingRecord {
  readonly date: string;
  readonly fond_de_caisse: number;
  readonly total_especes_physique: number;
  readonly billetage: Billetage;
  readonly notes_cloture: string;
  /** The same for every send of one closing: a repeated send is recorded once. */
  readonly idempotency_key: string;
}

/**
 * The closing as sent: the counts and their total, the float and the notes.
 * Neither the expected cash nor the discrepancy: the service derives them
 * from its own books.
 */
export function closingRecord(
  day: string,
  float: unknown,
  counts: Billetage,
  notes: string,
  key: string,
): ClosingRecord {
  const billetage = emptyBilletage();
  for (const d of denominations()) billetage[d.key] = countOf(counts[d.key]);
  return {
    date: day,
    fond_de_caisse: Math.max(0, figure(float)),
    total_especes_physique: countedTotal(billetage),
    billetage,
    notes_cloture: notes,
    idempotency_key: key,
  };
}

/** Whether the cashier must confirm a closing: nothing counted though cash is expected. */
export function needsEmptyCountConfirmation(counted: number, expected: number): boolean {
  return counted === 0 && expected > 0;
}

export const EMPTY_COUNT_QUESTION =
  "Le montant d'espèces comptées est de 0 FCFA alors que le solde théorique est supérieur à 0. Confirmez-vous ce manquant ?";
