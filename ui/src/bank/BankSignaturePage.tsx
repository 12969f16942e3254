// Stand-in until the bank signature module is built.
export function BankSignaturePage() {
  return <main className="page" data-page="bank-signature" />;
}
