// Page geometry of the extra page, in PDF points, and the rounding of the
// values that are sent.

export const PAGE_WIDTH = 595.28;
export const PAGE_HEIGHT = 841.89;
export const SIDE_MARGIN = 0.98 * 72;
export const TOP_MARGIN = 0.98 * 72;
export const BOTTOM_MARGIN = 0.79 * 72;
export const TEXT_WIDTH = PAGE_WIDTH - 2 * SIDE_MARGIN;
export const BOTTOM_LIMIT = PAGE_HEIGHT - BOTTOM_MARGIN;

/** A line is this many times its largest font size high. */
export const LINE_HEIGHT_FACTOR = 1.2;
/** The baseline lies this many times the largest font size below the line's top. */
export const BASELINE_FACTOR = 0.92;

export const TEXT_COLOR: readonly [number, number, number] = [0.12, 0.12, 0.15];

/** Two decimals, halves rounded towards positive infinity. */
export function round2(value: number): number {
  return Math.round(value * 100) / 100;
}
