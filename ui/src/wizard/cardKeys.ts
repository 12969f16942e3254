// Keys for the person cards of the wizard, unique for the page's lifetime.
let lastKey = 0;

export function newCardKeys(count: number): number[] {
  return Array.from({ length: count }, () => ++lastKey);
}
