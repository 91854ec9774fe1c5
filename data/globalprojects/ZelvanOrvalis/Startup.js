// The standard global project's start-up, run once when Orvalis starts (errors here are ignored).
// Add what every session needs, for example menus of your own through Application.

function Main() {
}
