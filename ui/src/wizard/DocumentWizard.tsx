// Stand-in until the contract wizard is built.
export interface DocumentWizardProps {
  onExit: () => void;
}

export function DocumentWizard(_props: DocumentWizardProps) {
  return <main className="page wizard-page" data-page="document-generation" />;
}
