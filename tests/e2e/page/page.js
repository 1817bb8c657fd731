// The end-to-end tests' page: records every event and drag the window sends
// and exposes the transport to the driver's scripts as window.e2e.
import * as transport from '../transport.js';

const record = { events: [], drags: [], violations: [] };

document.addEventListener('securitypolicyviolation', (e) => {
  record.violations.push({ directive: e.violatedDirective, blocked: e.blockedURI });
});

for (const name of ['tarvo://progress', 'tarvo://quick-action', 'tarvo://e2e']) {
  transport.listen(name, (e) => record.events.push(e));
}
transport.onDragDrop((d) => record.drags.push(d));

window.e2e = { ...transport, record };
document.getElementById('status').textContent = 'ready';
