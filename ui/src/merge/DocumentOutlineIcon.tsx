export function DocumentOutlineIcon() {
  return (
    <svg width="44" height="44" viewBox="0 0 44 44" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden="true">
      <path d="M14 6h11l7 7v22a3 3 0 0 1-3 3H14a3 3 0 0 1-3-3V9a3 3 0 0 1 3-3Z" />
      <path d="M25 6v8h7" />
      <path d="M16 22h12M16 28h12" strokeLinecap="round" />
    </svg>
  );
}
