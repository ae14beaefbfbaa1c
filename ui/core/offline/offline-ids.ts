/** Up to `length` random base-36 characters. */
function randomPart(length: number, random: () => number): string {
  return random()
    .toString(36)
    .substring(2, 2 + length);
}

/** Identifier of a sale queued offline: "off_", the time, "_" and up to six random characters. */
export function saleOfflineId(now: number, random: () => number = Math.random): string {
  return `off_${now}_${randomPart(6, random)}`;
}

export function productOfflineId(now: number, random: () => number = Math.random): string {
  return `off_prod_${now}_${randomPart(6, random)}`;
}

export function categoryOfflineId(now: number, random: () => number = Math.random): string {
  return `off_cat_${now}_${randomPart(5, random)}`;
}

/**
 * Temporary ids of records created offline: minus the time modulo 10^9, so
 * they never meet a service id. Two creations in the same millisecond would
 * share one and the second would overwrite the first locally: each id handed
 * out is kept below the previous one.
 */
export class TemporaryIds {
  private last = 0;

  next(now: number): number {
    // Zero is no temporary id: it would read as "no id" and never remap.
    let id = -(now % 1_000_000_000) || -1_000_000_000;
    if (this.last !== 0 && id >= this.last) id = this.last - 1;
    this.last = id;
    return id;
  }
}
